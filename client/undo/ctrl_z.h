#pragma once
// The console's undo store (unit Ctrl_Z), shared by both program editors: one history for
// the voice-menu tree (entries TStoreMem) and one for the flowchart constructor (entries
// TSaveItem), each with its cursor and its group numbers. The store only keeps entries; each
// editor records and replays its own (flowchart/constructor_undo.h for the constructor).
//
// One store serves the console: the programs page owns it and hands it to both editors.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "menu_level.h"
#include "undo/undo_history.h"

namespace undo {

// What a constructor entry records.
enum TUndoOp : uint8_t {
    uoInserted = 1,
    uoDeleted = 2,
    uoParamsChanged = 3,
    uoMoved = 4,
};

// No block: identities are below this value (the diagram refuses to hand it out).
inline constexpr uint32_t kNoCommand = 4294967295u;

// One constructor entry. Blocks are named by their identity (UniqueId), never by index.
struct TSaveItem {
    int32_t GroupId = 0;
    uint8_t Operation = 0;  // a TUndoOp
    uint32_t CommandId = 0;
    // The block its entering connector leaves: the block it follows, or the fork whose
    // branch it starts.
    uint32_t PrevCommandId = kNoCommand;
    int32_t Opcode = 0;
    std::array<QString, 4> ParamValues;
    uint8_t Branch = 0;  // a TBranch: the side of the innermost fork that holds the block
    // A fork: its join. A jump: its label (kNoCommand when it points nowhere).
    uint32_t PairCommandId = kNoCommand;
    int32_t CommandIndex = 0;  // index when recorded (a move); replays look blocks up by id
    // What brings a block back exactly as it was: the name slot of each defining row (-1
    // none), a fork's branch geometry, and for a label the jumps bound to it.
    std::array<int32_t, 4> VarSlots{-1, -1, -1, -1};
    std::array<int32_t, 4> Layout{};
    std::vector<uint32_t> JumpIds;
};

// One menu-tree entry: a node with the full state of its level.
struct TStoreMem {
    int32_t GroupId = 0;
    uint8_t Operation = 0;  // 1 node inserted, 2 node deleted, 3 level changed
    QString NodeText;
    // The level's stored image (menu::PackMenuLevel, kStoredMenuLevelSize bytes) with its
    // NodeIndex, the node's pre-order index when the entry was made.
    QByteArray Level;
    int32_t ParentIndex = -1;
    menu::TCMD OneAction;
    std::vector<menu::TCMD> Actions;
    // The node's identity, which a replay gives it back so that references to it in actions
    // stay valid, and where its level stood in the level array.
    menu::TNodeId NodeId = 0;
    int32_t LevelIndex = -1;

    bool operator==(const TStoreMem&) const = default;
};

class UndoStore {
public:
    // Menu-tree history.
    void InitCtrl_Z();
    // Pushes an entry; one with GroupId -1 joins the group of the entry before it. Returns
    // -1 when such an entry is the first one (it keeps -1), else 0.
    int AddChange(TStoreMem entry);
    // The next menu-tree group number: 0, 1, 2 ... after InitCtrl_Z.
    int32_t GetNextID();
    bool PrevIsSameGroup(int32_t group) const;
    bool NextIsSameGroup(int32_t group) const;
    std::optional<TStoreMem> GetPrevState();
    std::optional<TStoreMem> GetNextState();
    // After an undo step (next = true) or a redo step (false): the entry just taken gets the
    // node text, level, parent and actions of `entry`, so that the opposite replay restores
    // them. Nothing when that entry does not exist.
    void ReplaceModif(const TStoreMem& entry, bool next);
    bool IsChange() const;
    bool UnDoCan() const;
    bool ReDoCan() const;

    // Constructor history.
    void Ctrl_Z_Init();
    // The next constructor group number: 0, 1, 2 ... after Ctrl_Z_Init.
    int32_t GetNewGroup();
    void AddSavedItem(TSaveItem entry);
    std::optional<TSaveItem> PrevCMD();
    std::optional<TSaveItem> NextCMD();
    bool PrevIsSameGroupCMD(int32_t group) const;
    bool NextIsSameGroupCMD(int32_t group) const;
    // As ReplaceModif: a move entry takes the place (PrevCommandId, Branch) of `entry`, a
    // parameter entry its values, name slots and jump target (ParamValues, VarSlots,
    // PairCommandId).
    void ReplaceMove(const TSaveItem& entry, bool next);
    void ReplaceModify(const TSaveItem& entry, bool next);
    bool IsChangeCMD() const;
    bool UnDoCanCMD() const;
    bool ReDoCanCMD() const;

    const UndoHistory<TStoreMem>& menuHistory() const { return MenuHistory; }
    const UndoHistory<TSaveItem>& cmdHistory() const { return CmdHistory; }

private:
    UndoHistory<TStoreMem> MenuHistory;
    int32_t MenuGroup = 0;  // the next number to hand out
    UndoHistory<TSaveItem> CmdHistory;
    int32_t CmdGroup = -1;  // the last number handed out
};

}  // namespace undo
