#pragma once
// The constructor's clipboard: "Копировать" and "Вырезать" record the selected blocks as one
// chain in diagram order (a selected fork whole, with everything it holds); pasting a copy
// inserts new blocks whose variables and labels get new names, with the references inside
// the copies re-pointed to them and jumps re-bound to copied labels; pasting a cut moves the
// cut blocks themselves. Recorded blocks are named by identity, so an edit, an undo or a
// redo between a cut and its paste never makes the paste move another block.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "flowchart/diagram.h"

namespace flowchart {

enum class ClipMode : uint8_t {
    Empty = 0,
    Copied = 1,  // a paste inserts copies
    Cut = 2,     // a paste moves the cut blocks
};

inline constexpr uint32_t kNoBlock = 4294967295u;

// One recorded block. Item indexes name items of the same recording.
struct TMyCMD {
    int32_t Opcode = 0;
    std::array<QString, 4> Values;
    uint32_t SourceId = kNoBlock;  // identity of the recorded block
    uint32_t LabelId = kNoBlock;   // a jump: identity of its label, kNoBlock when none
    int32_t PairIndex = -1;        // a fork item: its join item
    int32_t PrevItem = -1;         // the item recorded before this one
    int32_t NextItem = -1;         // the next item of the same chain
    int32_t NoItem = -1;   // a fork item: first item of its no branch (its join item if empty)
    int32_t YesItem = -1;  // a fork item: first item of its yes branch (its join item if empty)
};

struct ClipData {
    ClipMode mode = ClipMode::Empty;
    // The diagram the blocks were recorded from (the editor's token for its diagram): a cut
    // moves blocks only there, and a copied jump keeps its label by identity only there.
    QString origin;
    std::vector<TMyCMD> ClipCommands;

    bool holdsItems() const { return mode != ClipMode::Empty && !ClipCommands.empty(); }
};

// Records the selected blocks of the diagram; nothing selected records no item.
ClipData CopyCommands(const Diagram& d, ClipMode mode, const QString& origin);

// Inserts copies of the recorded chain after block `block` (for a fork with brYes or brNo:
// at the start of that branch). `here` tells whether the recording comes from this diagram.
// Returns the identities of the new blocks in the order they were made, forks without their
// joins; nothing for an invalid place or an empty recording.
std::vector<uint32_t> PasteCommands(Diagram& d, const ClipData& clip, int block, TBranch branch,
                                    bool here);

// Moves the recorded blocks, in chain order, to the place after block `block` (or the start
// of a fork's branch), each next one after the one moved before it (after a moved fork's
// join); one that lies inside another recorded fork by then moves with that fork. `beforeMove` is
// told each moving block's index just before it moves. Nothing moves when the place is one of the
// recorded blocks or lies inside one. Returns the identities that moved.
std::vector<uint32_t> MoveCommands(Diagram& d, const ClipData& clip, int block, TBranch branch,
                                   const std::function<void(int index)>& beforeMove = {});

// The insert commands of the block pop-up and the Edit menu, and where each pastes.
enum class InsertCommand { Below, BelowYes, BelowNo, Above, AboveYes, AboveNo };

struct PasteTarget {
    int block = -1;
    TBranch branch = brMain;
};

// Where an insert command on block `block` pastes; nothing when the command does not apply
// to that block ("Вставить ниже" on a fork goes through its branch items, "Вставить выше"
// with a branch only on a join). "Вставить выше" on the first block of a branch pastes at
// the start of that branch.
std::optional<PasteTarget> insertTarget(const Diagram& d, int block, InsertCommand command);

// Which insert items a menu shows for block `block` (-1: none current).
struct InsertItems {
    bool abovePlain = true;  // "Вставить выше"
    bool aboveBranches = false;  // "Вставить выше" with "Ветвь "Да"" and "Ветвь "Нет""
    bool belowPlain = true;      // "Вставить ниже"
    bool belowBranches = false;  // "Вставить ниже" with the two branch items
};
InsertItems insertItems(const Diagram& d, int block);

// The %name% references in `text` whose name a rename table holds (compared without regard
// to case, `ignoreBlanks` reading the name without its blanks as a telephone number does),
// rewritten to the new name; everything else stays as it is.
QString renameReferences(const QString& text, const std::function<QString(const QString&)>& newName,
                         bool ignoreBlanks = false);

}  // namespace flowchart
