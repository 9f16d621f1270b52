/*
 * Serves the voice-mail records to a grid view and keeps the marked messages as codes in marking
 * order. Marking goes through ToggleVcMailRowSelection, which flips one row's code and repaints
 * only that row's number cell, the one cell whose look depends on marking. toggleRange and
 * invertSelection are built on it. selectAll and deselectAll rewrite all marks and repaint the
 * whole row number column in one signal. setList resets the model and keeps only the marks whose
 * codes are still in the new list.
 */
#include "vcmail_list_model.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "time/tdatetime.h"

void VcMailListModel::setList(std::vector<TVcMailListRec> list) {
    beginResetModel();
    VcMailList = std::move(list);
    // This runs inside the reset, so views never see marks for codes that are gone. Each mark
    // scans the whole list, so n marks over m rows cost n*m comparisons.
    std::erase_if(selected_, [this](int32_t code) {
        return std::none_of(VcMailList.begin(), VcMailList.end(),
                            [code](const TVcMailListRec& r) { return r.code == code; });
    });
    endResetModel();
}

const TVcMailListRec* VcMailListModel::at(int row) const {
    // Negative or past-the-end rows give null, which every caller takes as outside the list.
    return row >= 0 && row < rowCount() ? &VcMailList[static_cast<size_t>(row)] : nullptr;
}

bool VcMailListModel::IsVcMailSelected(int32_t code) const {
    return std::find(selected_.begin(), selected_.end(), code) != selected_.end();
}

void VcMailListModel::ToggleVcMailRowSelection(int row) {
    const TVcMailListRec* r = at(row);
    if (!r) {
        return;
    }
    const auto it = std::find(selected_.begin(), selected_.end(), r->code);
    // A marked code is removed rather than pushed again, so toggling a row twice restores the
    // earlier marks.
    if (it != selected_.end()) {
        selected_.erase(it);
    } else {
        selected_.push_back(r->code);
    }
    rowChanged(row);
}

void VcMailListModel::toggleRange(int from, int to) {
    // Both ends are included whichever is larger. toggleRange(4, 1) toggles rows 1, 2, 3 and 4, so
    // newly marked codes are appended in ascending row order.
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) {
        ToggleVcMailRowSelection(row);
    }
}

void VcMailListModel::selectAll() {
    // Clearing first leaves the marks in row order afterwards, not in the earlier marking order.
    selected_.clear();
    for (const TVcMailListRec& r : VcMailList) {
        selected_.push_back(r.code);
    }
    // An empty list has no valid index to name, so no signal is sent.
    if (rowCount() > 0) {
        emit dataChanged(index(0, ColRow), index(rowCount() - 1, ColRow));
    }
}

void VcMailListModel::deselectAll() {
    selected_.clear();
    if (rowCount() > 0) {
        emit dataChanged(index(0, ColRow), index(rowCount() - 1, ColRow));
    }
}

void VcMailListModel::invertSelection() {
    // Newly marked codes are appended after the surviving ones. On an empty list this is
    // toggleRange(0, -1), which visits rows -1 and 0; both are ignored because at() returns null.
    toggleRange(0, rowCount() - 1);
}

void VcMailListModel::rowChanged(int row) {
    emit dataChanged(index(row, ColRow), index(row, ColRow));
}

int VcMailListModel::rowCount(const QModelIndex& parent) const {
    // Any valid parent has no children, so views see a flat table.
    return parent.isValid() ? 0 : static_cast<int>(VcMailList.size());
}

int VcMailListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant VcMailListModel::data(const QModelIndex& index, int role) const {
    const TVcMailListRec* r = at(index.row());
    if (!r) {
        return {};
    }
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case ColRow:
                    // The number is the model row plus one, so it starts at 1.
                    return index.row() + 1;
                case ColUser:
                    return r->login;
                case ColDate:
                    return tdt::dateTimeText(r->dateTime);
                case ColLength:
                    return tdt::longTimeText(r->length);
                case ColNumber:
                    return r->abonentNumber;
                case ColHeard:
                    return r->wasHear ? QStringLiteral("Да") : QStringLiteral("Нет");
                default:
                    return {};
            }
        case Qt::TextAlignmentRole:
            return column == ColRow ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (column == ColRow) {
                // The row number column takes the palette's button brush, so it looks like a
                // header column rather than striped data.
                return QGuiApplication::palette().button();
            }
            // Grid rows count from 1 below the header: every even one is striped.
            return index.row() % 2 == 1 ? QVariant(QColor(kStripe)) : QVariant();
        case Qt::DecorationRole:
            // The mark icon appears only in the row number cell of a marked message.
            return column == ColRow && IsVcMailSelected(r->code) ? QVariant(markIcon_) : QVariant();
        default:
            return {};
    }
}

QVariant VcMailListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case ColUser:
            return QStringLiteral("Пользователь");
        case ColDate:
            return QStringLiteral("Дата");
        case ColLength:
            return QStringLiteral("Длительность");
        case ColNumber:
            return QStringLiteral("Номер абонента");
        case ColHeard:
            return QStringLiteral("Прослушано");
        default:
            // The row number column, and any column past the last, gets an empty title.
            return QString();
    }
}
