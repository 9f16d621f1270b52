#include "menu_tree.h"

#include <algorithm>

#include "tree_naming.h"

namespace menu {

TNodeId MenuTree::addNode(TNodeId parent, const QString& text) {
    if (parent != 0 && !contains(parent)) {
        return 0;
    }
    const TNodeId id = nextId_++;
    nodes_[id] = MenuNode{id, text, parent, {}};
    if (parent == 0) {
        top_.push_back(id);
    } else {
        nodes_[parent].children.push_back(id);
    }
    orderValid_ = false;
    return id;
}

TNodeId MenuTree::addLevel(TNodeId parent, const QString& text, uint8_t levelType,
                           const QString& promptFolder) {
    const TNodeId id = addNode(parent, text);
    if (id != 0) {
        levels.push_back(
            makeMenuLevel(levelType, id, static_cast<int>(levels.size()) + 1, promptFolder));
    }
    return id;
}

TNodeId MenuTree::addListenChain(TNodeId parent, const QString& promptFolder) {
    const TMenuLevel* at = levelOf(parent);
    if (!contains(parent) || hasListenChain() || (at && at->LevelType == mlVoiceMailBox)) {
        return 0;
    }
    const TNodeId box = addLevel(parent, listenLevelName(1), mlVoiceMailBox, promptFolder);
    const TNodeId password = addLevel(box, listenLevelName(2), mlVoiceMailPassword, promptFolder);
    const TNodeId messages =
        addLevel(password, listenLevelName(3), mlVoiceMailListen, promptFolder);
    levelOf(password)->Actions[0].Params[0].Value = QString::number(messages);
    return box;
}

bool MenuTree::insertNode(TNodeId id, TNodeId parent, int position, const QString& text) {
    if (id <= 0 || contains(id) || (parent != 0 && !contains(parent))) {
        return false;
    }
    nodes_[id] = MenuNode{id, text, parent, {}};
    auto& siblings = parent == 0 ? top_ : nodes_[parent].children;
    position = std::clamp(position, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + position, id);
    nextId_ = std::max(nextId_, id + 1);
    orderValid_ = false;
    return true;
}

void MenuTree::removeNode(TNodeId id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
        return;
    }
    const std::vector<TNodeId> children = it->second.children;
    for (TNodeId child : children) {
        removeNode(child);
    }
    const TNodeId parent = nodes_[id].parent;
    auto& siblings = parent == 0 ? top_ : nodes_[parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    nodes_.erase(id);
    std::erase_if(levels, [id](const TMenuLevel& l) { return l.NodeId == id; });
    orderValid_ = false;
}

void MenuTree::clear() {
    nodes_.clear();
    top_.clear();
    levels.clear();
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
    if (!contains(id)) {
        return -1;
    }
    const auto& siblings = childrenOf(parentOf(id));
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
}

bool MenuTree::isWithin(TNodeId id, TNodeId ancestor) const {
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
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

void MenuTree::buildOrder() const {
    if (orderValid_) {
        return;
    }
    order_.clear();
    indexOf_.clear();
    // Iterative walk: stored trees may be deep.
    std::vector<TNodeId> stack(top_.rbegin(), top_.rend());
    while (!stack.empty()) {
        const TNodeId id = stack.back();
        stack.pop_back();
        indexOf_[id] = static_cast<int>(order_.size());
        order_.push_back(id);
        const auto& children = nodes_.at(id).children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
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
    int d = 0;
    for (const MenuNode* n = node(id); n && n->parent != 0; n = node(n->parent)) {
        ++d;
    }
    return d;
}

int MenuTree::levelIndexOf(TNodeId id) const {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].NodeId == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const TMenuLevel* MenuTree::levelOf(TNodeId id) const {
    const int i = levelIndexOf(id);
    return i < 0 ? nullptr : &levels[i];
}

TMenuLevel* MenuTree::levelOf(TNodeId id) {
    const int i = levelIndexOf(id);
    return i < 0 ? nullptr : &levels[i];
}

int MenuTree::childLevelIndex(TNodeId parent, uint8_t levelType) const {
    for (TNodeId child : childrenOf(parent)) {
        const int i = levelIndexOf(child);
        if (i >= 0 && levels[i].LevelType == levelType) {
            return i;
        }
    }
    return -1;
}

bool MenuTree::hasListenChain() const {
    return std::any_of(levels.begin(), levels.end(),
                       [](const TMenuLevel& l) { return l.LevelType == mlVoiceMailBox; });
}

}  // namespace menu
