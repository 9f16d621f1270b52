/*
 * Records diagram edits as grouped undo entries and replays them backwards (undo) or forwards
 * (redo). Entries refer to blocks by UniqueId, not by index, and keep the predecessor's id and
 * branch, so a removed block can be spliced back where it was. Deleting a fork records everything
 * it holds through ProcessIf, and deleting a join is recorded as deleting its fork. replay reads
 * entries one at a time until the neighbouring entry belongs to another group. A replayed
 * parameter change or move first replaces its entry with the current state so the opposite replay
 * reverses it, and an entry that does not fit the diagram raises ReplayError with a numbered code.
 */
#include "flowchart/constructor_undo.h"

#include <optional>

#include "flowchart/block_catalogue.h"
#include "flowchart/edits.h"
#include "program/opcode.h"

namespace flowchart {

using undo::kNoCommand;
using undo::TSaveItem;

namespace {

// A connector that is not valid yields -1, which idOf turns into kNoCommand.
int32_t sourceOf(const Diagram& d, int32_t link) {
    return d.validLink(link) ? d.LinkArray[link].FromIndex : -1;
}

uint32_t idOf(const Diagram& d, int32_t index) {
    return d.validBlock(index) ? d.CmdArray[index].UniqueId : kNoCommand;
}

// The side of the innermost fork that holds a block, read from its entering connector.
TBranch branchOf(const Diagram& d, int index) {
    const int32_t in = d.CmdArray[index].InLink;
    const int32_t h = d.validLink(in) ? d.LinkArray[in].BranchLink : -1;
    if (!d.validLink(h)) {
        return brMain;
    }
    // The enclosing fork's OutLink is its yes side; any other connector leaving that fork is the
    // no side.
    return d.CmdArray[d.LinkArray[h].FromIndex].OutLink == h ? brYes : brNo;
}

// The label block with that identity, -1 when there is none.
int labelIndex(const Diagram& d, uint32_t id) {
    const int k = d.FindCommandById(id);
    return k >= 0 && d.CmdArray[k].Opcode == opLabel ? k : -1;
}

}  // namespace

// Only the fields the action needs are filled. Inserts and deletes keep the place, values, opcode
// and fork or label links; parameter changes keep the values; moves keep the place and the current
// index.
TSaveItem ConstructorUndo::blockEntry(int index, UndoAction action, int group) const {
    const TCommand& c = d_.CmdArray[index];
    TSaveItem e;
    e.GroupId = group;
    e.Operation = static_cast<uint8_t>(action);
    e.CommandId = c.UniqueId;
    const auto place = [&] {
        e.PrevCommandId = idOf(d_, sourceOf(d_, c.InLink));
        e.Branch = branchOf(d_, index);
    };
    const auto values = [&] {
        for (int r = 0; r < 4; ++r) {
            e.ParamValues[r] = c.Params[r].Value;
            e.VarSlots[r] = c.Params[r].VarIndex;
        }
        if (c.Opcode == opGoto) {
            // A jump's pair is recorded only while it names a label, and otherwise it is
            // kNoCommand, so replay cannot pair the jump with another kind of block.
            e.PairCommandId =
                labelIndex(d_, idOf(d_, c.PairIndex)) >= 0 ? idOf(d_, c.PairIndex) : kNoCommand;
        }
    };
    switch (action) {
        case UndoAction::Inserted:
        case UndoAction::Deleted:
            place();
            values();
            e.Opcode = c.Opcode;
            if (c.isFork()) {
                e.PairCommandId = idOf(d_, c.PairIndex);
                // The layout is kept so that recreate can restore the fork's width.
                e.Layout = c.Layout;
            }
            if (c.Opcode == opLabel) {
                // A label remembers every jump pointing at it, so recreate can repoint those jumps
                // at its new index.
                for (const TCommand& k : d_.CmdArray) {
                    if (k.Opcode == opGoto && k.PairIndex == index) {
                        e.JumpIds.push_back(k.UniqueId);
                    }
                }
            }
            break;
        case UndoAction::ParamsChanged:
            values();
            break;
        case UndoAction::Moved:
            place();
            e.CommandIndex = index;
            break;
    }
    return e;
}

void ConstructorUndo::StoreConstructorUndo(int index, UndoAction action, int group) {
    // An invalid index records nothing. A negative group opens a new one, so a lone edit forms its
    // own group.
    if (!d_.validBlock(index)) {
        return;
    }
    if (group < 0) {
        group = store_.GetNewGroup();
    }
    // A deleted join is recorded as its fork, and the fork's entries include the join.
    if (action == UndoAction::Deleted && d_.CmdArray[index].isJoin()) {
        index = d_.CmdArray[index].PairIndex;
    }
    // Validity is checked again because the join's PairIndex may not name a block.
    if (action == UndoAction::Deleted && d_.validBlock(index) && d_.CmdArray[index].isFork()) {
        ProcessIf(index, group, action);
        return;
    }
    if (d_.validBlock(index)) {
        store_.AddSavedItem(blockEntry(index, action, group));
    }
}

// A fork and all it holds: each branch from its last block back to its first (a nested fork
// where its join is met, its contents before it), then the fork. Undo replays them in the
// opposite order, so every block comes back after the block it followed.
void ConstructorUndo::ProcessIf(int fork, int group, UndoAction action) {
    // The yes side is walked back from the join's InLink and the no side from InLink2, following
    // InLink sources until the fork is reached. The guard caps each walk at blockCount steps.
    const int join = d_.CmdArray[fork].PairIndex;
    for (const bool yes : {true, false}) {
        int k = sourceOf(d_, yes ? d_.CmdArray[join].InLink : d_.CmdArray[join].InLink2);
        int guard = d_.blockCount();
        while (d_.validBlock(k) && k != fork && guard-- > 0) {
            const TCommand& c = d_.CmdArray[k];
            if (c.isJoin()) {
                const int nested = c.PairIndex;
                ProcessIf(nested, group, action);
                // After a nested fork is recorded, the walk resumes before that fork, skipping the
                // contents already recorded.
                k = sourceOf(d_, d_.CmdArray[nested].InLink);
            } else {
                store_.AddSavedItem(blockEntry(k, action, group));
                k = sourceOf(d_, c.InLink);
            }
        }
    }
    store_.AddSavedItem(blockEntry(fork, action, group));
}

ReplayResult ConstructorUndo::UndoConstructor() {
    return replay(true);
}

ReplayResult ConstructorUndo::RedoConstructor() {
    return replay(false);
}

// A whole group is replayed together. shown ends as the id of the last block recreated, changed or
// moved, and a removal clears it.
ReplayResult ConstructorUndo::replay(bool back) {
    ReplayResult r;
    uint32_t shown = kNoCommand;
    for (;;) {
        const std::optional<TSaveItem> e = back ? store_.PrevCMD() : store_.NextCMD();
        if (!e) {
            break;
        }
        replayEntry(*e, back, shown, r.moved);
        const bool more =
            back ? store_.PrevIsSameGroupCMD(e->GroupId) : store_.NextIsSameGroupCMD(e->GroupId);
        if (!more) {
            break;
        }
    }
    // The result is -1 when the last replayed entry removed a block.
    r.shown = shown == kNoCommand ? -1 : d_.FindCommandById(shown);
    return r;
}

void ConstructorUndo::replayEntry(const TSaveItem& e, bool back, uint32_t& shown, bool& moved) {
    switch (e.Operation) {
        case undo::uoInserted:
        case undo::uoDeleted:
            // Undoing an insert or redoing a delete removes the block; undoing a delete or redoing
            // an insert recreates it.
            if ((e.Operation == undo::uoInserted) == back) {
                remove(e, back);
                shown = kNoCommand;
            } else {
                recreate(e, back);
                shown = e.CommandId;
            }
            break;
        case undo::uoParamsChanged: {
            const int g = d_.FindCommandById(e.CommandId);
            if (g < 0) {
                // fail throws, so the step ends here when the block is gone.
                fail(back, 6);
            }
            // The entry takes the values it replaces, so the opposite replay brings them back.
            store_.ReplaceModify(blockEntry(g, UndoAction::ParamsChanged, e.GroupId), back);
            d_.restoreParams(g, e.ParamValues, e.VarSlots);
            if (d_.CmdArray[g].Opcode == opGoto) {
                // The jump's label is found again by id, and the pair is -1 when that label no
                // longer exists.
                d_.CmdArray[g].PairIndex = labelIndex(d_, e.PairCommandId);
            }
            shown = e.CommandId;
            break;
        }
        case undo::uoMoved: {
            const int g = d_.FindCommandById(e.CommandId);
            const int t = d_.FindCommandById(e.PrevCommandId);
            const auto branch = static_cast<TBranch>(e.Branch);
            // Both the block and its target predecessor must exist, and the move must be allowed,
            // before anything changes.
            if (g < 0 || t < 0 || !canMoveBlock(d_, g, t, branch)) {
                fail(back, 7);
            }
            // The entry now records where the block currently is, so the opposite replay moves it
            // back.
            store_.ReplaceMove(blockEntry(g, UndoAction::Moved, e.GroupId), back);
            moveBlock(d_, g, t, branch);
            moved = true;
            shown = e.CommandId;
            break;
        }
        default:
            break;
    }
}

void ConstructorUndo::remove(const TSaveItem& e, bool back) {
    const int g = d_.FindCommandById(e.CommandId);
    if (g < 0) {
        fail(back, 1);
    }
    DeleteCommand(d_, g);
}

// Everything is looked up before anything is made, so a failing entry leaves no block behind.
void ConstructorUndo::recreate(const TSaveItem& e, bool back) {
    const bool fork = e.Opcode == opIfEqual;
    const int u = d_.FindCommandById(e.PrevCommandId);
    if (u < 0) {
        // Codes 2 and 3 are for forks, and codes 4 and 5 are for other blocks.
        fail(back, fork ? 2 : 4);
    }
    int32_t link = d_.CmdArray[u].OutLink;
    if (d_.CmdArray[u].isFork()) {
        if (e.Branch != brYes && e.Branch != brNo) {
            fail(back, fork ? 3 : 5);
        }
        // A fork predecessor has two exits: OutLink on the yes side and NextIndex on the no side.
        link = e.Branch == brYes ? d_.CmdArray[u].OutLink : d_.CmdArray[u].NextIndex;
    }
    // The identities must be free; a history that says otherwise does not fit the diagram.
    if (!d_.validLink(link) || d_.FindCommandById(e.CommandId) >= 0 ||
        (fork && (e.PairCommandId == kNoCommand || d_.FindCommandById(e.PairCommandId) >= 0))) {
        fail(back, 8);
    }
    // The join is recreated with its recorded id, so later entries find it by id.
    const int g = d_.RestoreCommand(e.Opcode, e.CommandId);
    int join = -1;
    if (fork) {
        d_.CmdArray[g].Layout = e.Layout;
        d_.CmdArray[g].Width = forkWidth(e.Layout);
        join = d_.RestoreCommand(opEndIf, e.PairCommandId);
    }
    d_.restoreParams(g, e.ParamValues, e.VarSlots);
    // For a block that is not a fork, join stays -1, so only the block itself is inserted on the
    // connector.
    spliceBlock(d_, link, g, join);
    if (e.Opcode == opGoto) {
        d_.CmdArray[g].PairIndex = labelIndex(d_, e.PairCommandId);
    }
    if (e.Opcode == opLabel) {
        // Ids of jumps that no longer exist, or are no longer jumps, are skipped.
        for (uint32_t id : e.JumpIds) {
            const int k = d_.FindCommandById(id);
            if (k >= 0 && d_.CmdArray[k].Opcode == opGoto) {
                d_.CmdArray[k].PairIndex = g;
            }
        }
    }
}

// The text names undo or redo and a code for the step that failed: 1 for removal, 2 to 5 for the
// predecessor, 6 for a parameter change, 7 for a move, and 8 for a connector or identity that does
// not fit.
void ConstructorUndo::fail(bool back, int code) const {
    const QString text = QStringLiteral("%1 (код %2)!")
                             .arg(back ? QStringLiteral("Ошибка отката команд")
                                       : QStringLiteral("Ошибка возврата команд"))
                             .arg(code);
    throw ReplayError(text.toStdString());
}

}  // namespace flowchart
