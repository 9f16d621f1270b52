#include "menu_tree_model.h"

#include "tree_naming.h"

namespace menu {

MenuTreeModel::MenuTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex MenuTreeModel::indexOf(TNodeId id) const {
    const int row = tree_.positionOf(id);
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(id));
}

TNodeId MenuTreeModel::nodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<TNodeId>(index.internalId()) : 0;
}

TNodeId MenuTreeModel::addNode(TNodeId parent, const QString& text) {
    const TNodeId id = tree_.newNodeId();
    return insertNode(id, parent, static_cast<int>(tree_.childrenOf(parent).size()), text) ? id : 0;
}

bool MenuTreeModel::insertNode(TNodeId id, TNodeId parent, int position, const QString& text) {
    if (id <= 0 || tree_.contains(id) || (parent != 0 && !tree_.contains(parent))) {
        return false;
    }
    const int count = static_cast<int>(tree_.childrenOf(parent).size());
    position = std::clamp(position, 0, count);
    beginInsertRows(indexOf(parent), position, position);
    tree_.insertNode(id, parent, position, text);
    endInsertRows();
    return true;
}

void MenuTreeModel::removeNode(TNodeId id) {
    const int row = tree_.positionOf(id);
    if (row < 0) {
        return;
    }
    beginRemoveRows(indexOf(tree_.parentOf(id)), row, row);
    tree_.removeNode(id);
    endRemoveRows();
}

void MenuTreeModel::setText(TNodeId id, const QString& text) {
    if (!tree_.contains(id) || tree_.text(id) == text) {
        return;
    }
    tree_.setText(id, text);
    const QModelIndex at = indexOf(id);
    emit dataChanged(at, at);
}

void MenuTreeModel::replaceTree(MenuTree tree) {
    beginResetModel();
    tree_ = std::move(tree);
    endResetModel();
}

QModelIndex MenuTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const auto& children = tree_.childrenOf(nodeOf(parent));
    if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) {
        return {};
    }
    return createIndex(row, 0, quintptr(children[row]));
}

QModelIndex MenuTreeModel::parent(const QModelIndex& child) const {
    return indexOf(tree_.parentOf(nodeOf(child)));
}

int MenuTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return static_cast<int>(tree_.childrenOf(nodeOf(parent)).size());
}

int MenuTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant MenuTreeModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return tree_.text(nodeOf(index));
    }
    return {};
}

bool MenuTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const TNodeId id = nodeOf(index);
    if (role != Qt::EditRole || !tree_.contains(id)) {
        return false;
    }
    const QString text = cleanNodeName(value.toString());
    if (text == tree_.text(id)) {
        return false;
    }
    setText(id, text);
    emit nodeRenamed(id);
    return true;
}

Qt::ItemFlags MenuTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace menu
