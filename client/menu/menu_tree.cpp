#include "menu_tree.h"

#include <algorithm>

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
    const bool hasChain = std::any_of(levels.begin(), levels.end(), [](const TMenuLevel& l) {
        return l.LevelType == mlVoiceMailBox;
    });
    if (!contains(parent) || hasChain || (at && at->LevelType == mlVoiceMailBox)) {
        return 0;
    }
    const TNodeId box = addLevel(parent, QString::fromUtf8("Прослушать ГС (уровень 1)"),
                                 mlVoiceMailBox, promptFolder);
    const TNodeId password = addLevel(box, QString::fromUtf8("Прослушать ГС (уровень 2)"),
                                      mlVoiceMailPassword, promptFolder);
    const TNodeId messages = addLevel(password, QString::fromUtf8("Прослушать ГС (уровень 3)"),
                                      mlVoiceMailListen, promptFolder);
    levelOf(password)->Actions[0].Params[0].Value = QString::number(messages);
    return box;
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

}  // namespace menu
