#pragma once
// The flowchart being edited: blocks and connectors addressed by their array index,
// with the index fields of both kept in step, unique block identities, and the slots
// of variable and label names.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "program/stored_command.h"
#include "program/stored_link.h"

namespace flowchart {

struct TParam {
    QString Name;
    QString Value;
    QString Hint;
    int32_t VarIndex = -1;  // slot in VarNames (LabelNames for a label), -1 none
};

struct TCommand {
    int32_t Opcode = 0;
    uint32_t UniqueId = 0;
    bool Selected = false;
    bool InSelection = false;
    QString Caption;
    QString Picture;
    uint8_t ParamCount = 0;
    std::array<TParam, 4> Params;
    int32_t PairIndex = -1;
    std::array<int32_t, 4> Layout{};
    int32_t InLink = -1;
    int32_t InLink2 = -1;
    int32_t OutLink = -1;
    int32_t NextIndex = -1;
    int32_t YesIndex = -1;
    int32_t NoIndex = -1;
    // Box on the canvas, set by the layout.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool isFork() const;
    bool isJoin() const;
    int right() const { return Left + Width; }
    int bottom() const { return Top + Height; }
};

struct TCommandLink {
    int32_t FromIndex = -1;
    int32_t ToIndex = -1;
    int32_t BranchLink = -1;
};

// Raised when block identities run out.
class IdOverflow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kLastId = 4294967295u;

class Diagram {
public:
    std::vector<TCommand> CmdArray;
    std::vector<TCommandLink> LinkArray;
    QStringList VarNames;
    QStringList LabelNames;
    uint32_t NextCommandId = 0;

    // Empties the diagram; with `withStart` it then holds the begin block linked to the end
    // block (not yet arranged).
    void ClearConstructor(bool withStart);

    // Appends a new block of that type filled from the catalogue and returns its index.
    // A goto takes `label` as its pair and the label's name when that is a label block.
    int CreateCommand(int32_t opcode, int32_t label = -1);
    // Appends a block rebuilt from a stored record and returns its index.
    int AddStoredCommand(const TStoredCommand& stored);
    // Appends a block of that type that takes identity `id` back (undo re-creates a block
    // this way): filled from the catalogue as a new block, but reserving no name slot (see
    // restoreParams). Returns -1, making nothing, when a block holds that identity.
    int RestoreCommand(int32_t opcode, uint32_t id);

    // Appends a connector and sets the fields of both ends; returns its index.
    int CreateLink(int32_t from, int32_t to, TBranch branch, int32_t branchLink);
    // Re-points a connector and sets the fields of its new ends.
    void SetLinkEnds(int32_t link, int32_t from, TBranch branch, int32_t to);
    // Appends a stored connector as it is; the blocks' fields are not touched.
    int AddStoredLink(const TStoredLink& stored);

    // Index of the block with that identity, -1 when none.
    int FindCommandById(uint32_t id) const;

    // Variable and label slots: reserve one and return its 1-based number.
    int NewVariable();
    int FindFreeVariable() const;
    int NewConstructorLabel();
    int FindFreeLabel() const;

    // Sets a parameter's value; a row that defines a name keeps its slot in step: an
    // empty value frees the slot, a new name takes or renames one.
    void setParamValue(int block, int row, const QString& value);
    // Sets all four values of a block as they were; a defining row takes the name slot it
    // had, `nameSlots[row]`, when that slot is free, and another one otherwise.
    void restoreParams(int block, const std::array<QString, 4>& values,
                       const std::array<int32_t, 4>& nameSlots);

    // Stored forms.
    TStoredCommand toStored(int block) const;
    std::vector<TStoredCommand> storedCommands() const;
    std::vector<TStoredLink> storedLinks() const;

    // Replaces the diagram by a stored algorithm when that passes the structural check;
    // otherwise returns the reason and the diagram is unchanged.
    QString loadStored(const std::vector<TStoredCommand>& commands,
                       const std::vector<TStoredLink>& links);

    bool validBlock(int i) const { return i >= 0 && i < static_cast<int>(CmdArray.size()); }
    bool validLink(int j) const { return j >= 0 && j < static_cast<int>(LinkArray.size()); }
    int blockCount() const { return static_cast<int>(CmdArray.size()); }
    int linkCount() const { return static_cast<int>(LinkArray.size()); }

    // Keeps the identity lookup in step after blocks were taken out: `gone` are their
    // identities, and blocks from index `from` on may have moved.
    void reindexIds(const std::vector<uint32_t>& gone, int from);

    // The name slots a block's rows hold; used when blocks are removed.
    void freeNames(const TCommand& cmd);

private:
    TCommand& appendBlock(int32_t opcode, const char* overflowMessage);
    void fillFromCatalogue(TCommand& cmd, bool loaded);
    int reserveSlot(QStringList& names, const QString& prefix);
    QStringList& slotsFor(const TCommand& cmd);

    QHash<uint32_t, int> idIndex_;
};

}  // namespace flowchart
