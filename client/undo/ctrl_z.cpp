/*
 * Implements the undo store as thin wrappers over two UndoHistory instances, one per editor, each
 * with its own group counter. An editor stamps every entry of one user action with one group
 * number and pushes them. It then undoes or redoes by stepping while the Prev/NextIsSameGroup test
 * still matches the group just taken. The counters keep different conventions: MenuGroup holds the
 * next number to hand out and CmdGroup the last one, so after a reset both start at 0.
 */
#include "undo/ctrl_z.h"

namespace undo {

void UndoStore::InitCtrl_Z() {
    MenuHistory.clear();
    MenuGroup = 0;
}

int UndoStore::AddChange(TStoreMem entry) {
    // A -1 entry copies the group of the entry at the cursor, the last done one, which after an
    // undo need not be the newest stored; the copy is read before push() drops the redo tail.
    const bool joins = entry.GroupId == -1;
    const bool first = MenuHistory.cursor() < 0;
    if (joins && !first) {
        entry.GroupId = MenuHistory.entries()[MenuHistory.cursor()].GroupId;
    }
    MenuHistory.push(std::move(entry));
    // With no done entry there is nothing to join, so the entry is stored with -1 and the caller
    // gets -1.
    return joins && first ? -1 : 0;
}

int32_t UndoStore::GetNextID() {
    return MenuGroup++;
}

bool UndoStore::PrevIsSameGroup(int32_t group) const {
    return MenuHistory.prevIsSameGroup(group);
}

bool UndoStore::NextIsSameGroup(int32_t group) const {
    return MenuHistory.nextIsSameGroup(group);
}

std::optional<TStoreMem> UndoStore::GetPrevState() {
    return MenuHistory.stepBack();
}

std::optional<TStoreMem> UndoStore::GetNextState() {
    return MenuHistory.stepForward();
}

// Only the content fields are copied; GroupId, Operation, NodeId and LevelIndex stay as recorded,
// so the entry stays in its group.
void UndoStore::ReplaceModif(const TStoreMem& entry, bool next) {
    if (TStoreMem* e = MenuHistory.stepped(next)) {
        e->NodeText = entry.NodeText;
        e->Level = entry.Level;
        e->ParentIndex = entry.ParentIndex;
        e->OneAction = entry.OneAction;
        e->Actions = entry.Actions;
    }
}

// The same test as UnDoCan: true while any entry is done.
bool UndoStore::IsChange() const {
    return MenuHistory.canUndo();
}

bool UndoStore::UnDoCan() const {
    return MenuHistory.canUndo();
}

bool UndoStore::ReDoCan() const {
    return MenuHistory.canRedo();
}

void UndoStore::Ctrl_Z_Init() {
    CmdHistory.clear();
    CmdGroup = -1;
}

int32_t UndoStore::GetNewGroup() {
    return ++CmdGroup;
}

void UndoStore::AddSavedItem(TSaveItem entry) {
    CmdHistory.push(std::move(entry));
}

std::optional<TSaveItem> UndoStore::PrevCMD() {
    return CmdHistory.stepBack();
}

std::optional<TSaveItem> UndoStore::NextCMD() {
    return CmdHistory.stepForward();
}

bool UndoStore::PrevIsSameGroupCMD(int32_t group) const {
    return CmdHistory.prevIsSameGroup(group);
}

bool UndoStore::NextIsSameGroupCMD(int32_t group) const {
    return CmdHistory.nextIsSameGroup(group);
}

void UndoStore::ReplaceMove(const TSaveItem& entry, bool next) {
    if (TSaveItem* e = CmdHistory.stepped(next)) {
        e->PrevCommandId = entry.PrevCommandId;
        e->Branch = entry.Branch;
    }
}

void UndoStore::ReplaceModify(const TSaveItem& entry, bool next) {
    if (TSaveItem* e = CmdHistory.stepped(next)) {
        e->ParamValues = entry.ParamValues;
        e->VarSlots = entry.VarSlots;
        e->PairCommandId = entry.PairCommandId;
    }
}

bool UndoStore::IsChangeCMD() const {
    return CmdHistory.canUndo();
}

bool UndoStore::UnDoCanCMD() const {
    return CmdHistory.canUndo();
}

bool UndoStore::ReDoCanCMD() const {
    return CmdHistory.canRedo();
}

}  // namespace undo
