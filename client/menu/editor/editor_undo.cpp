// Undo entries of the menu tree and their replay. Every entry records one step that changes
// one node: inserting it, deleting it (a leaf by then: a subtree goes child by child, the
// children first) or changing its level. Each replay step is the exact inverse of its step,
// so the tree, the identities of its nodes and the order of the level array come back
// exactly as they were.
//
// The entries of one command follow one another in pre-order: a deletion records its nodes
// from the last in pre-order back to the first, an insertion from the first on. So every
// index an entry holds is also the node's index once its whole run of entries is replayed,
// and a run is made or taken away at once: the tree view hears of one change for each run of
// neighbouring rows, however many nodes come or go.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "menu_editor.h"
#include "stored_menu.h"
#include "wire/byte_io.h"

namespace menu {

namespace {

int32_t nodeIndexOf(const MenuUndoEntry& e) {
    return e.Level.size() >= kStoredMenuLevelSize ? wire::getI32(e.Level, storedlevel::kNodeIndex)
                                                  : -1;
}

// Counts of marked places among 0 .. n - 1, changed and summed in logarithmic time.
class Counts {
public:
    explicit Counts(size_t n) : tree_(n + 1, 0) {}
    void add(size_t at, int d) {
        for (size_t i = at + 1; i < tree_.size(); i += i & (~i + 1)) {
            tree_[i] += d;
        }
    }
    // The marks before `at`.
    int before(size_t at) const {
        int sum = 0;
        for (size_t i = at; i > 0; i -= i & (~i + 1)) {
            sum += tree_[i];
        }
        return sum;
    }
    // The place of the mark with `k` marks before it.
    size_t kth(int k) const {
        size_t at = 0;
        size_t step = 1;
        while (step * 2 < tree_.size()) {
            step *= 2;
        }
        for (; step > 0; step /= 2) {
            if (at + step < tree_.size() && tree_[at + step] <= k) {
                at += step;
                k -= tree_[at];
            }
        }
        return at;
    }

private:
    std::vector<int> tree_;
};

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

void MenuEditor::recordInserted(const std::vector<TNodeId>& nodes, int32_t group) {
    for (TNodeId id : nodes) {
        history_.AddChange(entryFor(id, muInserted, group));
    }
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

// Every node of the subtrees, the last in pre-order first: children before their parent,
// later siblings before earlier ones, the later subtree before the earlier one. Taken away in
// that order one by one, no node would move in pre-order before its own entry is made: so all
// entries are made on the whole tree, then the subtrees go at once. The level array, though,
// closes up after each level taken: each entry gets the place its level would have had then.
void MenuEditor::deleteRecorded(std::vector<TNodeId> tops, int32_t group) {
    std::erase_if(tops, [&](TNodeId id) { return !tree().contains(id); });
    std::sort(tops.begin(), tops.end(), [&](TNodeId a, TNodeId b) {
        return tree().absoluteIndex(a) > tree().absoluteIndex(b);
    });
    std::vector<MenuUndoEntry> entries;
    for (TNodeId top : tops) {
        const std::vector<TNodeId> order = tree().subtree(top);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            entries.push_back(entryFor(*it, muDeleted, group));
        }
    }
    Counts gone(tree().levels.size());
    for (MenuUndoEntry& e : entries) {
        if (e.LevelIndex >= 0) {
            const int32_t at = e.LevelIndex;
            e.LevelIndex -= gone.before(static_cast<size_t>(at));
            gone.add(static_cast<size_t>(at), 1);
        }
        history_.AddChange(e);
    }
    model_.removeNodes(tops);
}

// One entry of an undo of a deletion or a redo of an insertion.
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

// A run of entries that each bring a node back, in pre-order: all at once, as the entries one
// by one would. False, changing nothing, when the run is not such a run.
bool MenuEditor::reinsertTogether(const std::vector<MenuUndoEntry>& run) {
    const size_t m = run.size();
    std::vector<int32_t> at(m);
    std::unordered_set<TNodeId> ids;
    for (size_t k = 0; k < m; ++k) {
        at[k] = nodeIndexOf(run[k]);
        const TNodeId id = run[k].NodeId;
        if (at[k] < 0 || (k > 0 && at[k] <= at[k - 1]) || id <= 0 || tree().contains(id) ||
            !ids.insert(id).second) {
            return false;
        }
    }
    // Nodes of the tree as it is, by their index once the run is in.
    const std::vector<TNodeId>& order = tree().preorder();
    const auto existingAt = [&](int32_t index) -> TNodeId {
        const auto before = std::lower_bound(at.begin(), at.end(), index) - at.begin();
        const int32_t now = index - static_cast<int32_t>(before);
        return now >= 0 && now < static_cast<int32_t>(order.size()) ? order[now] : 0;
    };
    std::unordered_map<int32_t, TNodeId> madeAt;
    std::unordered_map<TNodeId, int> placed;  // nodes of the run put below an existing parent
    std::vector<MenuTreeModel::NewNode> nodes;
    nodes.reserve(m);
    for (size_t k = 0; k < m; ++k) {
        const MenuUndoEntry& e = run[k];
        MenuTreeModel::NewNode n{e.NodeId, 0, 0, e.NodeText};
        if (e.ParentIndex >= at[k]) {
            return false;
        }
        if (auto made = madeAt.find(e.ParentIndex); made != madeAt.end()) {
            n.parent = made->second;
        } else {
            if (e.ParentIndex >= 0) {
                n.parent = existingAt(e.ParentIndex);
                if (n.parent == 0) {
                    return false;
                }
            }
            // After the parent's children that stand before it in pre-order: those that
            // stay, whose index now is below the place the node takes among them, and
            // those of the run put there before it.
            const int32_t place = at[k] - static_cast<int32_t>(k);
            const auto& kids = tree().childrenOf(n.parent);
            const auto stay = std::partition_point(kids.begin(), kids.end(), [&](TNodeId c) {
                return tree().absoluteIndex(c) < place;
            });
            n.row = static_cast<int>(stay - kids.begin()) + placed[n.parent]++;
        }
        madeAt.emplace(at[k], e.NodeId);
        nodes.push_back(std::move(n));
    }
    if (!model_.insertNodes(nodes)) {
        return false;
    }
    // The levels, each where its entry puts it in the array as the entries before it left it:
    // the last placed first, into the free places of the final array.
    auto& levels = model_.levels();
    const size_t total = levels.size() + m;
    Counts free(total);
    for (size_t i = 0; i < total; ++i) {
        free.add(i, 1);
    }
    std::vector<size_t> slot(m);
    for (size_t k = m; k-- > 0;) {
        const int32_t size = static_cast<int32_t>(levels.size() + k);
        const int32_t want =
            run[k].LevelIndex < 0 ? size : std::clamp<int32_t>(run[k].LevelIndex, 0, size);
        slot[k] = free.kth(want);
        free.add(slot[k], -1);
    }
    std::vector<TMenuLevel> merged(total);
    std::vector<bool> taken(total, false);
    for (size_t k = 0; k < m; ++k) {
        merged[slot[k]] =
            UnpackMenuLevel(run[k].Level, run[k].NodeId, run[k].OneAction, run[k].Actions);
        taken[slot[k]] = true;
    }
    size_t next = 0;
    for (size_t i = 0; i < total; ++i) {
        if (!taken[i]) {
            merged[i] = std::move(levels[next++]);
        }
    }
    levels = std::move(merged);
    return true;
}

void MenuEditor::reinsertAll(const std::vector<MenuUndoEntry>& run) {
    if (!reinsertTogether(run)) {
        for (const MenuUndoEntry& e : run) {
            reinsert(e);
        }
    }
}

// Entries that each take a node away: by the identities they name, at once.
void MenuEditor::removeAll(const std::vector<MenuUndoEntry>& run) {
    std::vector<TNodeId> ids;
    ids.reserve(run.size());
    for (const MenuUndoEntry& e : run) {
        if (!tree().contains(e.NodeId)) {
            // Named by index alone: one by one, as recorded.
            for (const MenuUndoEntry& one : run) {
                removeByEntry(one);
            }
            return;
        }
        ids.push_back(e.NodeId);
    }
    model_.removeNodes(ids);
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
    if (history_.UnDoCan()) {
        replayGroup(true);
    }
}

void MenuEditor::RedoMenuTree() {
    if (history_.ReDoCan()) {
        replayGroup(false);
    }
}

// One group, entry by entry; neighbouring entries that bring nodes back, or take them away,
// are replayed as one run.
void MenuEditor::replayGroup(bool undoing) {
    enum class Run { None, Bring, Take };
    Run kind = Run::None;
    std::vector<MenuUndoEntry> run;
    const auto flush = [&] {
        if (kind == Run::Bring) {
            reinsertAll(run);
        } else if (kind == Run::Take) {
            removeAll(run);
        }
        run.clear();
        kind = Run::None;
    };
    MenuUndoEntry e;
    do {
        if (undoing) {
            history_.GetPrevState(e);
        } else {
            history_.GetNextState(e);
        }
        const uint8_t brings = undoing ? muDeleted : muInserted;
        const uint8_t takes = undoing ? muInserted : muDeleted;
        const Run now = e.Operation == brings  ? Run::Bring
                        : e.Operation == takes ? Run::Take
                                               : Run::None;
        if (now != kind) {
            flush();
        }
        if (now != Run::None) {
            kind = now;
            run.push_back(e);
        } else if (e.Operation == muChanged) {
            // It swaps with the level's state at once: the entry just taken is at hand.
            restoreChanged(e, undoing);
        }
    } while (e.Operation != muNone &&
             (undoing ? history_.PrevIsSameGroup(e.GroupId) : history_.NextIsSameGroup(e.GroupId)));
    flush();
    host_.historyChanged();
    afterRemoval();
}

}  // namespace menu
