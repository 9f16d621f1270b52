#pragma once
// The menu tree held in memory: the shape of the tree (nodes with texts, in order) and
// one level per node. Nodes are named by identifiers that live as long as the node;
// stored forms name them by their position in a pre-order walk of the whole tree.
// Look-ups keep what they find for the next ones (so a big tree is walked in linear time),
// even through a const tree: one tree is used by one thread at a time.

#include <QString>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "menu_level.h"

namespace menu {

struct MenuNode {
    TNodeId id = 0;
    QString text;
    TNodeId parent = 0;  // 0 for a top node
    std::vector<TNodeId> children;
};

class MenuTree {
public:
    // Adds a node as the last child of `parent` (0: a top node) and returns its identifier;
    // 0 when the parent does not exist.
    TNodeId addNode(TNodeId parent, const QString& text);
    // Adds a node and a level of the given type with its defaults.
    TNodeId addLevel(TNodeId parent, const QString& text, uint8_t levelType,
                     const QString& promptFolder = {});
    // Adds the voice-mail listen chain as the last child of `parent`: the mailbox level, the
    // password level below it and the message level below that, made one after the other,
    // the password level's "1" row leading to the message level. Returns the mailbox level's
    // node; 0 when the tree already holds a chain, or the parent is missing or is a mailbox
    // level.
    TNodeId addListenChain(TNodeId parent, const QString& promptFolder = {});
    // Hands out an identity no node of the tree has had, for a node made later with
    // insertNode (a paste maps its references to the copies before it makes them).
    TNodeId newNodeId() { return nextId_++; }
    // Makes a node with a given identity, new or one it had before (undo, redo, a move), as
    // the child of `parent` (0: a top node) at `position` among its siblings (clamped to
    // their range). Returns false, changing nothing, when the identity is 0 or in use or the parent
    // is missing. Identities handed out later stay above every identity the tree has held.
    bool insertNode(TNodeId id, TNodeId parent, int position, const QString& text);
    // Removes the node, its descendants and their levels.
    void removeNode(TNodeId id);
    // Takes the children at rows [first, first + count) of `parent` (0: the top nodes) out of
    // the tree with everything below them; their levels stay. Every node taken is added to
    // `taken`. Linear in the nodes taken and the parent's children.
    void detachChildren(TNodeId parent, int first, int count, std::unordered_set<TNodeId>& taken);
    // Makes new nodes as the children of `parent` (0: top nodes) at rows `position`,
    // `position` + 1 ... in the order given (`position` clamped to the children's range).
    // False, changing nothing, when an identity is 0, in use or given twice, or the parent
    // is missing.
    bool insertChildren(TNodeId parent, int position,
                        const std::vector<std::pair<TNodeId, QString>>& nodes);
    // Removes the levels of the given nodes in one pass; the others keep their order.
    void removeLevelsOf(const std::unordered_set<TNodeId>& nodes);
    void clear();

    bool contains(TNodeId id) const { return nodes_.count(id) != 0; }
    const MenuNode* node(TNodeId id) const;
    QString text(TNodeId id) const;
    void setText(TNodeId id, const QString& text);
    const std::vector<TNodeId>& topNodes() const { return top_; }
    // The children of a node in order (0: the top nodes); empty for a missing node.
    const std::vector<TNodeId>& childrenOf(TNodeId parent) const;
    // 0 for a top node or a missing one.
    TNodeId parentOf(TNodeId id) const;
    // Position of the node among its siblings; -1 when it is gone. Constant time while the
    // siblings stay as they are.
    int positionOf(TNodeId id) const;
    // Whether `id` is `ancestor` or lies below it.
    bool isWithin(TNodeId id, TNodeId ancestor) const;
    // The node and everything below it, in pre-order.
    std::vector<TNodeId> subtree(TNodeId id) const;

    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    // Position of the node in a pre-order walk of the whole tree; -1 when it is gone.
    int absoluteIndex(TNodeId id) const;
    // The node at a pre-order position; 0 when there is none.
    TNodeId nodeAt(int index) const;
    const std::vector<TNodeId>& preorder() const;
    // 0 for a top node or a missing one.
    int depth(TNodeId id) const;

    // The levels, in order of creation (not tree order).
    std::vector<TMenuLevel> levels;
    // Index in `levels` of the (first) level of a node; -1 when none. Constant time for a
    // node that has a level while `levels` is only added to.
    int levelIndexOf(TNodeId id) const;
    const TMenuLevel* levelOf(TNodeId id) const;
    TMenuLevel* levelOf(TNodeId id);
    // Index in `levels` of the first child of `parent` whose level has the type; -1 when none.
    int childLevelIndex(TNodeId parent, uint8_t levelType) const;
    // Whether some level is a voice-mail mailbox level (the tree holds at most one chain).
    bool hasListenChain() const;

private:
    std::unordered_map<TNodeId, MenuNode> nodes_;
    std::vector<TNodeId> top_;
    TNodeId nextId_ = 1;
    // The pre-order walk with each node's index and depth, made again after a change of shape.
    mutable bool orderValid_ = false;
    mutable std::vector<TNodeId> order_;
    mutable std::unordered_map<TNodeId, int> indexOf_;
    mutable std::vector<int> depthAt_;
    // Where a node was last seen among its siblings, and where its level was last seen in
    // `levels` (the first `levelsIndexed_` levels have been looked at). Hints only: each is
    // checked against the vectors before it is believed, as both change from outside.
    mutable std::unordered_map<TNodeId, int> positionHint_;
    mutable std::unordered_map<TNodeId, int> levelHint_;
    mutable size_t levelsIndexed_ = 0;

    void buildOrder() const;
    bool levelIs(int index, TNodeId id) const;
    void noteLevel(size_t index) const;
};

}  // namespace menu
