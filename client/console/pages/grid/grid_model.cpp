/*
 * Implements the shared grid behaviour over the subclass hooks. rowCount never drops below one, so
 * an empty reply still shows a blank row. data and headerData answer that blank row and the
 * stripes themselves, and pass only record rows and titles on to cell and title.
 */
#include "grid_model.h"

#include <QBrush>

#include "grid_colors.h"
#include "widgets/column_fit.h"

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(1, recordRows());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole) {
        // This is answered before the row check, so the blank row takes the stripe like record
        // rows do; rows 1, 3 and 5 are coloured and row 0 is not.
        return index.row() % 2 == 1 ? QBrush(gridcolors::kAlternateRow) : QVariant();
    }
    if (index.row() >= recordRows()) {
        return {};
    }
    return cell(index.row(), index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == widgets::kFreeTextRole && orientation == Qt::Horizontal) {
        return freeText(section);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section < recordRows() ? QVariant(section + 1) : QVariant(QString());
    }
    return title(section);
}
