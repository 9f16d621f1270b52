/*
 * Keeps a menu tree as a map from identifier to node plus an ordered list of top nodes, each node
 * holding its parent and its ordered children, while levels sit apart in a vector tied to nodes by
 * NodeId. Every change of shape clears orderValid_, so the pre-order walk, absolute indexes and
 * depths are rebuilt lazily on the next buildOrder call. Sibling positions and level indexes are
 * cached in hint maps that each look-up checks against the live vectors before believing,
 * rescanning when a hint is stale. removeNode drops the levels of what it removes, while
 * detachChildren leaves them for a later removeLevelsOf.
 */
#include "menu_tree.h"

#include <algorithm>

#include "tree_naming.h"

namespace menu {

TNodeId MenuTree::addNode(TNodeId parent, const QString& text) {
    // Parent 0 means a top node, so only a nonzero parent must exist; identifier 0 is never handed
    // out and doubles as the failure result.
    if (parent != 0 && !contains(parent)) {
        return 0;
    }
    // nextId_ only grows, so an identifier freed by removal is not handed out again here.
    const TNodeId id = nextId_++;
    nodes_[id] = MenuNode{id, text, parent, {}};
    if (parent == 0) {
        top_.push_back(id);
    } else {
        nodes_[parent].children.push_back(id);
    }
    // A new node shifts the pre-order indexes of later nodes, so the cached walk must be rebuilt.
    orderValid_ = false;
    return id;
}

TNodeId MenuTree::addLevel(TNodeId parent, const QString& text, uint8_t levelType,
                           const QString& promptFolder) {
    // The level's number is its 1-based place in levels when it is made, e.g. the third level
    // added gets 3; a missing parent adds neither a node nor a level.
    const TNodeId id = addNode(parent, text);
    if (id != 0) {
        levels.push_back(
            makeMenuLevel(levelType, id, static_cast<int>(levels.size()) + 1, promptFolder));
    }
    return id;
}

TNodeId MenuTree::addListenChain(TNodeId parent, const QString& promptFolder) {
    const TMenuLevel* at = levelOf(parent);
    // Refuses a second chain anywhere in the tree and a chain directly under a mailbox level; a
    // null levelOf result only skips the mailbox test.
    if (!contains(parent) || hasListenChain() || (at && at->LevelType == mlVoiceMailBox)) {
        return 0;
    }
    const TNodeId box = addLevel(parent, listenLevelName(1), mlVoiceMailBox, promptFolder);
    const TNodeId password = addLevel(box, listenLevelName(2), mlVoiceMailPassword, promptFolder);
    const TNodeId messages =
        addLevel(password, listenLevelName(3), mlVoiceMailListen, promptFolder);
    // The password level's first default action gets the message level's identifier as decimal
    // text, so this needs makeMenuLevel to give that level an action with a parameter.
    levelOf(password)->Actions[0].Params[0].Value = QString::number(messages);
    return box;
}

bool MenuTree::insertNode(TNodeId id, TNodeId parent, int position, const QString& text) {
    // An identity must be positive and free; on any failure nothing has been changed yet.
    if (id <= 0 || contains(id) || (parent != 0 && !contains(parent))) {
        return false;
    }
    nodes_[id] = MenuNode{id, text, parent, {}};
    auto& siblings = parent == 0 ? top_ : nodes_[parent].children;
    // Out-of-range rows are clamped: -5 inserts first, and 99 among 3 siblings appends at row 3.
    position = std::clamp(position, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + position, id);
    // Keeps later addNode and newNodeId results above every re-inserted identity, e.g. inserting
    // 40 while nextId_ is 12 raises it to 41.
    nextId_ = std::max(nextId_, id + 1);
    orderValid_ = false;
    return true;
}

void MenuTree::removeNode(TNodeId id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
        return;
    }
    // The node is unlinked from its parent's list first; the parent itself stays.
    const TNodeId parent = it->second.parent;
    auto& siblings = parent == 0 ? top_ : nodes_[parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    // One pass over the levels for the whole subtree, however deep or wide it is.
    const std::vector<TNodeId> gone = subtree(id);
    // A set makes each level's membership test constant time, so the erase below stays linear in
    // levels plus subtree size.
    const std::unordered_set<TNodeId> goneSet(gone.begin(), gone.end());
    for (TNodeId n : gone) {
        nodes_.erase(n);
        // Hints of removed nodes are erased so positionHint_ keeps no entries for nodes that no
        // longer exist.
        positionHint_.erase(n);
    }
    std::erase_if(levels, [&](const TMenuLevel& l) { return goneSet.count(l.NodeId) != 0; });
    orderValid_ = false;
}

void MenuTree::detachChildren(TNodeId parent, int first, int count,
                              std::unordered_set<TNodeId>& taken) {
    if (parent != 0 && !contains(parent)) {
        return;
    }
    auto& siblings = parent == 0 ? top_ : nodes_[parent].children;
    // first is clamped to [0, size] and count to what remains after it, e.g. first 2 and count 10
    // with 5 children takes rows 2 to 4.
    first = std::clamp(first, 0, static_cast<int>(siblings.size()));
    count = std::clamp(count, 0, static_cast<int>(siblings.size()) - first);
    std::vector<TNodeId> stack(siblings.begin() + first, siblings.begin() + first + count);
    siblings.erase(siblings.begin() + first, siblings.begin() + first + count);
    // Iterative: a chain may be deeper than the stack.
    while (!stack.empty()) {
        const TNodeId n = stack.back();
        stack.pop_back();
        auto it = nodes_.find(n);
        if (it == nodes_.end()) {
            continue;
        }
        // The children are copied onto the stack before the erase, which destroys the node and its
        // children vector; visiting order doesn't matter as taken is a set.
        stack.insert(stack.end(), it->second.children.begin(), it->second.children.end());
        nodes_.erase(it);
        positionHint_.erase(n);
        // The taken nodes' levels stay in levels, so a caller can drop them with removeLevelsOf or
        // give the nodes back with insertChildren.
        taken.insert(n);
    }
    orderValid_ = false;
}

bool MenuTree::insertChildren(TNodeId parent, int position,
                              const std::vector<std::pair<TNodeId, QString>>& nodes) {
    if (parent != 0 && !contains(parent)) {
        return false;
    }
    std::unordered_set<TNodeId> fresh;
    for (const auto& [id, text] : nodes) {
        // Every identity is checked before any node is made, so a rejected batch leaves the tree
        // as it was; fresh catches an identity listed twice.
        if (id <= 0 || contains(id) || !fresh.insert(id).second) {
            return false;
        }
    }
    std::vector<TNodeId> ids;
    ids.reserve(nodes.size());
    for (const auto& [id, text] : nodes) {
        // Each inserted node starts with no children of its own.
        nodes_[id] = MenuNode{id, text, parent, {}};
        ids.push_back(id);
        nextId_ = std::max(nextId_, id + 1);
    }
    auto& siblings = parent == 0 ? top_ : nodes_[parent].children;
    position = std::clamp(position, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + position, ids.begin(), ids.end());
    orderValid_ = false;
    return true;
}

void MenuTree::removeLevelsOf(const std::unordered_set<TNodeId>& nodes) {
    if (!nodes.empty()) {
        std::erase_if(levels, [&](const TMenuLevel& l) { return nodes.count(l.NodeId) != 0; });
    }
}

void MenuTree::clear() {
    // nextId_ is kept, so identities handed out after a clear stay above those the tree held
    // before.
    nodes_.clear();
    top_.clear();
    levels.clear();
    positionHint_.clear();
    levelHint_.clear();
    // Resetting levelsIndexed_ along with the hints makes the next levelIndexOf scan levels from
    // the start.
    levelsIndexed_ = 0;
    orderValid_ = false;
}

const MenuNode* MenuTree::node(TNodeId id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

QString MenuTree::text(TNodeId id) const {
    const MenuNode* n = node(id);
    return n ? n->text : QString();
}

void MenuTree::setText(TNodeId id, const QString& text) {
    auto it = nodes_.find(id);
    if (it != nodes_.end()) {
        it->second.text = text;
    }
}

const std::vector<TNodeId>& MenuTree::childrenOf(TNodeId parent) const {
    // A static empty vector gives a reference that outlives the call when the parent is missing.
    static const std::vector<TNodeId> none;
    if (parent == 0) {
        return top_;
    }
    const MenuNode* n = node(parent);
    return n ? n->children : none;
}

TNodeId MenuTree::parentOf(TNodeId id) const {
    const MenuNode* n = node(id);
    return n ? n->parent : 0;
}

int MenuTree::positionOf(TNodeId id) const {
    const MenuNode* n = node(id);
    if (!n) {
        return -1;
    }
    const auto& siblings = childrenOf(n->parent);
    const auto seen = [&](int at) {
        return at >= 0 && at < static_cast<int>(siblings.size()) && siblings[at] == id;
    };
    // A hint is believed only while the sibling at that row is still this node, e.g. after an
    // insertion in front of it the hint is off by one and fails.
    if (auto hint = positionHint_.find(id); hint != positionHint_.end() && seen(hint->second)) {
        return hint->second;
    }
    // The siblings changed since: note where each of them stands now.
    for (size_t i = 0; i < siblings.size(); ++i) {
        positionHint_[siblings[i]] = static_cast<int>(i);
    }
    // One rescan refreshes every sibling's hint at once, so asking for each sibling in turn costs
    // linear time overall.
    const auto hint = positionHint_.find(id);
    return hint != positionHint_.end() && seen(hint->second) ? hint->second
                                                             : static_cast<int>(siblings.size());
}

bool MenuTree::isWithin(TNodeId id, TNodeId ancestor) const {
    // Climbs parent links until a top node's parent 0 names no node; a node counts as within
    // itself.
    for (const MenuNode* n = node(id); n; n = node(n->parent)) {
        if (n->id == ancestor) {
            return true;
        }
    }
    return false;
}

std::vector<TNodeId> MenuTree::subtree(TNodeId id) const {
    std::vector<TNodeId> out;
    if (!contains(id)) {
        return out;
    }
    std::vector<TNodeId> stack{id};
    while (!stack.empty()) {
        const TNodeId n = stack.back();
        stack.pop_back();
        out.push_back(n);
        const auto& children = nodes_.at(n).children;
        // Children are pushed in reverse so the first child is popped first, giving pre-order,
        // e.g. children [4, 5] are visited 4 then 5.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

void MenuTree::buildOrder() const {
    // The caches are mutable so const look-ups can rebuild them; setText keeps the walk, since
    // texts don't affect it.
    if (orderValid_) {
        return;
    }
    order_.clear();
    indexOf_.clear();
    depthAt_.clear();
    order_.reserve(nodes_.size());
    depthAt_.reserve(nodes_.size());
    indexOf_.reserve(nodes_.size());
    // Iterative walk: stored trees may be deep.
    std::vector<std::pair<TNodeId, int>> stack;
    // Top nodes are pushed in reverse so the first top node gets index 0.
    for (auto top = top_.rbegin(); top != top_.rend(); ++top) {
        stack.emplace_back(*top, 0);
    }
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        // indexOf_ and depthAt_ share the position in order_, e.g. a root 1 with children 2 and 3,
        // where 2 has child 4, gives order 1, 2, 4, 3 and depths 0, 1, 2, 1.
        indexOf_[id] = static_cast<int>(order_.size());
        order_.push_back(id);
        depthAt_.push_back(depth);
        const auto& children = nodes_.at(id).children;
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
    orderValid_ = true;
}

int MenuTree::absoluteIndex(TNodeId id) const {
    buildOrder();
    auto it = indexOf_.find(id);
    return it == indexOf_.end() ? -1 : it->second;
}

TNodeId MenuTree::nodeAt(int index) const {
    buildOrder();
    if (index < 0 || index >= static_cast<int>(order_.size())) {
        return 0;
    }
    return order_[index];
}

const std::vector<TNodeId>& MenuTree::preorder() const {
    buildOrder();
    return order_;
}

int MenuTree::depth(TNodeId id) const {
    const int index = absoluteIndex(id);
    // A missing node gets depth 0, the same as a top node.
    return index < 0 ? 0 : depthAt_[index];
}

bool MenuTree::levelIs(int index, TNodeId id) const {
    return index >= 0 && index < static_cast<int>(levels.size()) && levels[index].NodeId == id;
}

void MenuTree::noteLevel(size_t index) const {
    const TNodeId id = levels[index].NodeId;
    // try_emplace keeps an existing hint, which is replaced only when it no longer points at a
    // level of this node.
    auto [hint, made] = levelHint_.try_emplace(id, static_cast<int>(index));
    // The first level of a node wins, as a walk from the front finds it.
    if (!made && !levelIs(hint->second, id)) {
        hint->second = static_cast<int>(index);
    }
}

int MenuTree::levelIndexOf(TNodeId id) const {
    auto believed = [&]() {
        const auto hint = levelHint_.find(id);
        return hint != levelHint_.end() && levelIs(hint->second, id) ? hint->second : -1;
    };
    if (const int i = believed(); i >= 0) {
        return i;
    }
    // Levels added at the end since the last look.
    if (levelsIndexed_ <= levels.size()) {
        // Only levels appended since the last scan are noted, so look-ups while levels only grows
        // cost linear time overall.
        for (; levelsIndexed_ < levels.size(); ++levelsIndexed_) {
            noteLevel(levelsIndexed_);
        }
        if (const int i = believed(); i >= 0) {
            return i;
        }
    }
    // Levels removed, moved or renamed: look at all of them again.
    levelHint_.clear();
    for (levelsIndexed_ = 0; levelsIndexed_ < levels.size(); ++levelsIndexed_) {
        noteLevel(levelsIndexed_);
    }
    return believed();
}

const TMenuLevel* MenuTree::levelOf(TNodeId id) const {
    const int i = levelIndexOf(id);
    // The pointer points into levels and is invalidated by any push or erase on that vector.
    return i < 0 ? nullptr : &levels[i];
}

TMenuLevel* MenuTree::levelOf(TNodeId id) {
    const int i = levelIndexOf(id);
    return i < 0 ? nullptr : &levels[i];
}

int MenuTree::childLevelIndex(TNodeId parent, uint8_t levelType) const {
    for (TNodeId child : childrenOf(parent)) {
        const int i = levelIndexOf(child);
        // Children are tried in order and only each child's first level is checked, so the first
        // matching child wins.
        if (i >= 0 && levels[i].LevelType == levelType) {
            return i;
        }
    }
    return -1;
}

bool MenuTree::hasListenChain() const {
    // A linear scan over all levels; addListenChain uses it to keep one chain per tree.
    return std::any_of(levels.begin(), levels.end(),
                       [](const TMenuLevel& l) { return l.LevelType == mlVoiceMailBox; });
}

}  // namespace menu
