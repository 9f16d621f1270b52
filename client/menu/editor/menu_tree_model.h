#pragma once
// The menu tree as the tree view sees it: one row per node, its text as the display and edit
// value. The model owns the tree; every change of its shape or texts goes through the
// methods here, so that the view is told of it. A subtree comes and goes with its top row,
// and rows side by side under one parent come and go together: the view hears of one
// removal or insertion for each parent, however many nodes it carries, or, when some rows
// stand apart from the others, of one change of the layout for all of them.

#include <QAbstractItemModel>
#include <functional>
#include <vector>

#include "menu_tree.h"

namespace menu {

class MenuTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit MenuTreeModel(QObject* parent = nullptr);

    const MenuTree& tree() const { return tree_; }
    // The levels may be changed here; the shape and the texts only through the methods below.
    std::vector<TMenuLevel>& levels() { return tree_.levels; }

    QModelIndex indexOf(TNodeId id) const;
    static TNodeId nodeOf(const QModelIndex& index);

    // The same as MenuTree's, with the view told.
    TNodeId addNode(TNodeId parent, const QString& text);
    bool insertNode(TNodeId id, TNodeId parent, int position, const QString& text);
    void removeNode(TNodeId id);

    // Removes nodes with everything below them, and their levels (a node given below
    // another given one goes with it).
    void removeNodes(const std::vector<TNodeId>& nodes);

    // A node to make: a node whose parent is made by the same call becomes that parent's
    // next child; one whose parent exists (0: a top node) takes `row` among the parent's
    // children as they are once all are made.
    struct NewNode {
        TNodeId id = 0;
        TNodeId parent = 0;
        int row = 0;
        QString text;
    };
    // Makes the nodes, each parent before its children; their levels are the caller's.
    // False, changing nothing, when an identity is 0, in use or given twice, a parent is
    // neither in the tree nor made before its child, or the rows under an existing parent
    // are not distinct places among its children.
    bool insertNodes(const std::vector<NewNode>& nodes);
    void setText(TNodeId id, const QString& text);
    TNodeId newNodeId() { return tree_.newNodeId(); }
    // Replaces the whole tree (a new tree, a loaded one).
    void replaceTree(MenuTree tree);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A node's text was edited in place (not recorded for undo).
    void nodeRenamed(menu::TNodeId id);
    // Nodes with children are about to go with everything below them (the tree still holds
    // them): a view may let go of what it keeps about the rows below first.
    void subtreesAboutToGo(const std::vector<menu::TNodeId>& tops);

private:
    void changeLayout(const std::vector<TNodeId>& parents, const std::function<void()>& change);

    MenuTree tree_;
};

}  // namespace menu
