// Undo entries of the menu tree and their replay. Every entry records one step that changes
// one node: inserting it, deleting it (a leaf by then: a subtree goes child by child, the
// children first) or changing its level. Each replay step is the exact inverse of its step,
// so the tree, the identities of its nodes and the order of the level array come back
// exactly as they were.

#include "menu_editor.h"
#include "stored_menu.h"
#include "wire/byte_io.h"

namespace menu {

namespace {

int32_t nodeIndexOf(const MenuUndoEntry& e) {
    return e.Level.size() >= kStoredMenuLevelSize ? wire::getI32(e.Level, storedlevel::kNodeIndex)
                                                  : -1;
}

}  // namespace

MenuUndoEntry MenuEditor::entryFor(TNodeId node, uint8_t operation, int32_t group) const {
    MenuUndoEntry e;
    e.GroupId = group;
    e.Operation = operation;
    e.NodeText = tree().text(node);
    const TNodeId parent = tree().parentOf(node);
    e.ParentIndex = parent == 0 ? -1 : tree().absoluteIndex(parent);
    e.NodeId = node;
    e.LevelIndex = tree().levelIndexOf(node);
    const TMenuLevel* l = tree().levelOf(node);
    e.Level = l ? PackMenuLevel(*l) : QByteArray(kStoredMenuLevelSize, '\0');
    wire::putI32(e.Level, storedlevel::kNodeIndex, tree().absoluteIndex(node));
    if (l) {
        e.OneAction = l->OneAction;
        e.Actions.assign(
            l->Actions.begin(),
            l->Actions.begin() + std::min<size_t>(l->Actions.size(), std::max(0, l->ActionCount)));
    }
    return e;
}

void MenuEditor::record(const MenuUndoEntry& entry) {
    history_.AddChange(entry);
    host_.historyChanged();
}

void MenuEditor::clearHistory() {
    history_.InitCtrl_Z();
    host_.historyChanged();
}

void MenuEditor::recordInserted(TNodeId node, int32_t group) {
    record(entryFor(node, muInserted, group));
}

void MenuEditor::StoreMenuUndo(TNodeId node) {
    if (!tree().contains(node)) {
        return;
    }
    record(entryFor(node, muChanged, history_.GetNextID()));
}

void MenuEditor::WMSaveMenuUndo() {
    if (CurLevel() >= 0) {
        StoreMenuUndo(currentNode_);
    }
}

// Later children first, each subtree before its top node (the subtree's pre-order walked
// backwards, without recursion however deep it is); each node is recorded and then
// removed, a leaf by then.
void MenuEditor::deleteRecorded(TNodeId node, int32_t group) {
    const std::vector<TNodeId> order = tree().subtree(node);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        record(entryFor(*it, muDeleted, group));
        model_.removeNode(*it);
    }
}

void MenuEditor::reinsert(const MenuUndoEntry& e) {
    const TNodeId parent = e.ParentIndex < 0 ? 0 : tree().nodeAt(e.ParentIndex);
    const int32_t index = nodeIndexOf(e);
    // Its place among the siblings: after every sibling that comes before it in pre-order.
    int position = 0;
    for (TNodeId sibling : tree().childrenOf(parent)) {
        position += tree().absoluteIndex(sibling) < index ? 1 : 0;
    }
    TNodeId id = e.NodeId;
    if (id <= 0 || tree().contains(id)) {
        id = model_.newNodeId();
    }
    if (!model_.insertNode(id, parent, position, e.NodeText)) {
        return;
    }
    auto& levels = model_.levels();
    const auto at = std::clamp<int32_t>(e.LevelIndex < 0 ? int32_t(levels.size()) : e.LevelIndex, 0,
                                        int32_t(levels.size()));
    levels.insert(levels.begin() + at, UnpackMenuLevel(e.Level, id, e.OneAction, e.Actions));
}

void MenuEditor::removeByEntry(const MenuUndoEntry& e) {
    const TNodeId id = tree().contains(e.NodeId) ? e.NodeId : tree().nodeAt(nodeIndexOf(e));
    model_.removeNode(id);
}

// The entry swaps with the level's present state on each replay.
void MenuEditor::restoreChanged(const MenuUndoEntry& e, bool undoing) {
    const TNodeId id = tree().contains(e.NodeId) ? e.NodeId : tree().nodeAt(nodeIndexOf(e));
    TMenuLevel* level = levelOfNode(id);
    if (!level) {
        return;
    }
    history_.ReplaceModif(entryFor(id, muChanged, e.GroupId), undoing);
    model_.setText(id, e.NodeText);
    *levelOfNode(id) = UnpackMenuLevel(e.Level, id, e.OneAction, e.Actions);
}

void MenuEditor::UndoMenuTree() {
    if (!history_.UnDoCan()) {
        return;
    }
    MenuUndoEntry e;
    do {
        history_.GetPrevState(e);
        switch (e.Operation) {
            case muInserted:
                removeByEntry(e);
                break;
            case muDeleted:
                reinsert(e);
                break;
            case muChanged:
                restoreChanged(e, true);
                break;
            default:
                break;
        }
    } while (e.Operation != muNone && history_.PrevIsSameGroup(e.GroupId));
    host_.historyChanged();
    afterRemoval();
}

void MenuEditor::RedoMenuTree() {
    if (!history_.ReDoCan()) {
        return;
    }
    MenuUndoEntry e;
    do {
        history_.GetNextState(e);
        switch (e.Operation) {
            case muInserted:
                reinsert(e);
                break;
            case muDeleted:
                removeByEntry(e);
                break;
            case muChanged:
                restoreChanged(e, false);
                break;
            default:
                break;
        }
    } while (e.Operation != muNone && history_.NextIsSameGroup(e.GroupId));
    host_.historyChanged();
    afterRemoval();
}

}  // namespace menu
