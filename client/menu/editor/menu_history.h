#pragma once
// The menu tree's undo history as the editor uses it: the tree history of the console's
// undo store, whose entries each record one node with the full state of its level, grouped
// so that one user action is undone in one step.

#include <cstdint>

#include "undo/ctrl_z.h"

namespace menu {

enum MenuUndoOp : uint8_t {
    muNone = 0,
    muInserted = 1,
    muDeleted = 2,
    muChanged = 3,
};

// One entry. Nodes are named by their position in a pre-order walk of the tree when the
// entry was made (the NodeIndex of the packed level), and by the identity they had, which a
// replay gives them back.
using MenuUndoEntry = undo::TStoreMem;

// The tree history of an undo store, shared with the flowchart editor's history.
class MenuHistory {
public:
    explicit MenuHistory(undo::UndoStore& store) : store_(store) {}

    // Empties the history; group numbers start again at 0.
    void InitCtrl_Z() { store_.InitCtrl_Z(); }
    // Pushes an entry, dropping the redo tail. A group of -1 joins the entry before it.
    int32_t AddChange(const MenuUndoEntry& entry) { return store_.AddChange(entry); }
    int32_t GetNextID() { return store_.GetNextID(); }
    bool PrevIsSameGroup(int32_t group) const { return store_.PrevIsSameGroup(group); }
    bool NextIsSameGroup(int32_t group) const { return store_.NextIsSameGroup(group); }
    // Undo step: the entry at the cursor, which moves back; an empty entry when none.
    void GetPrevState(MenuUndoEntry& entry) {
        entry = store_.GetPrevState().value_or(MenuUndoEntry{});
    }
    // Redo step: the entry after the cursor, which moves onto it; an empty entry when none.
    void GetNextState(MenuUndoEntry& entry) {
        entry = store_.GetNextState().value_or(MenuUndoEntry{});
    }
    // Overwrites the state of the entry just replayed (after the cursor when `next`).
    void ReplaceModif(const MenuUndoEntry& entry, bool next) { store_.ReplaceModif(entry, next); }
    bool IsChange() const { return store_.IsChange(); }
    bool UnDoCan() const { return store_.UnDoCan(); }
    bool ReDoCan() const { return store_.ReDoCan(); }

    const undo::UndoHistory<MenuUndoEntry>& entries() const { return store_.menuHistory(); }

private:
    undo::UndoStore& store_;
};

}  // namespace menu
