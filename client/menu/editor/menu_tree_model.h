#pragma once
// The menu tree as the tree view sees it: one row per node, its text as the display and edit
// value. The model owns the tree; every change of its shape or texts goes through the
// methods here, so that the view is told of it row by row.

#include <QAbstractItemModel>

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

private:
    MenuTree tree_;
};

}  // namespace menu
