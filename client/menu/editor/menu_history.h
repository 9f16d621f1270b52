#pragma once
// The menu tree's undo history as the editor uses it: entries that each record one node with
// the full state of its level, grouped so that one user action is undone in one step.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "menu_level.h"

namespace menu {

enum MenuUndoOp : uint8_t {
    muNone = 0,
    muInserted = 1,
    muDeleted = 2,
    muChanged = 3,
};

// One entry. Nodes are named by their position in a pre-order walk of the tree when the
// entry was made, and by the identity they had, which a replay gives them back so that
// references to them stay valid.
struct MenuUndoEntry {
    int32_t GroupId = 0;
    uint8_t Operation = muNone;
    QString NodeText;
    QByteArray Level;  // PackMenuLevel image; its NodeIndex is the node's position
    int32_t ParentIndex = -1;
    TCMD OneAction;
    std::vector<TCMD> Actions;
    TNodeId NodeId = 0;
    int32_t LevelIndex = -1;  // where the level stood in the level array

    bool operator==(const MenuUndoEntry&) const = default;
};

// The history's operations.
class MenuHistory {
public:
    virtual ~MenuHistory() = default;
    // Empties the history; group numbers start again at 0.
    virtual void InitCtrl_Z() = 0;
    // Pushes an entry, dropping the redo tail. A group of -1 joins the entry before it.
    virtual int32_t AddChange(const MenuUndoEntry& entry) = 0;
    virtual int32_t GetNextID() = 0;
    virtual bool PrevIsSameGroup(int32_t group) const = 0;
    virtual bool NextIsSameGroup(int32_t group) const = 0;
    // Undo step: the entry at the cursor, which moves back; an empty entry when none.
    virtual void GetPrevState(MenuUndoEntry& entry) = 0;
    // Redo step: the entry after the cursor, which moves onto it; an empty entry when none.
    virtual void GetNextState(MenuUndoEntry& entry) = 0;
    // Overwrites the state of the entry just replayed (after the cursor when `next`).
    virtual void ReplaceModif(const MenuUndoEntry& entry, bool next) = 0;
    virtual bool IsChange() const = 0;
    virtual bool UnDoCan() const = 0;
    virtual bool ReDoCan() const = 0;
};

}  // namespace menu
