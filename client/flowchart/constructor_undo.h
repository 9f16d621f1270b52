#pragma once
// The constructor's undo and redo on the console's undo store: recording a block's entry
// (a deleted fork with everything it holds, under one group) and replaying one group back or
// forth. Entries name blocks by identity; a re-created block takes back its identity, its
// place after the block it followed, its values with their name slots, a fork's geometry and
// the jumps bound to a label, so that undo and redo return the diagram exactly to where it
// was.

#include <stdexcept>

#include "flowchart/diagram.h"
#include "undo/ctrl_z.h"

namespace flowchart {

// What an entry records; the values are those of the store's TUndoOp.
enum class UndoAction {
    Inserted = undo::uoInserted,
    Deleted = undo::uoDeleted,
    ParamsChanged = undo::uoParamsChanged,
    Moved = undo::uoMoved,
};

// A replay that cannot do what an entry says; the text names the direction and the code.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReplayResult {
    int shown = -1;      // the block to make current afterwards, -1 for none
    bool moved = false;  // a move was replayed
};

class ConstructorUndo {
public:
    ConstructorUndo(Diagram& d, undo::UndoStore& store) : d_(d), store_(store) {}

    int GetNewGroup() { return store_.GetNewGroup(); }
    // Records block `index` under `group` (a new group when negative). An insertion is
    // recorded after the block is linked, everything else before the change. Nothing for an
    // index outside the diagram.
    void StoreConstructorUndo(int index, UndoAction action, int group);

    bool canUndo() const { return store_.UnDoCanCMD(); }
    bool canRedo() const { return store_.ReDoCanCMD(); }
    // Replays one group; nothing when there is none. A failing entry raises ReplayError;
    // what the group replayed before it stays replayed.
    ReplayResult UndoConstructor();
    ReplayResult RedoConstructor();
    // Empties the constructor history (the diagram was replaced).
    void Ctrl_Z_Init() { store_.Ctrl_Z_Init(); }

    // The entry StoreConstructorUndo would push for one block (a fork without its contents).
    undo::TSaveItem blockEntry(int index, UndoAction action, int group) const;

private:
    void ProcessIf(int fork, int group, UndoAction action);
    ReplayResult replay(bool back);
    void replayEntry(const undo::TSaveItem& e, bool back, uint32_t& shown, bool& moved);
    void recreate(const undo::TSaveItem& e, bool back);
    void remove(const undo::TSaveItem& e, bool back);
    [[noreturn]] void fail(bool back, int code) const;

    Diagram& d_;
    undo::UndoStore& store_;
};

}  // namespace flowchart
