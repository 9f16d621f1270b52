#pragma once
// A grid's model over the records of one list reply, row by row. Rows are
// numbered from 1 in the vertical header; an empty list shows one empty row.

#include <QAbstractTableModel>
#include <algorithm>
#include <vector>

template <typename T>
class RecordTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(std::vector<T> records) {
        beginResetModel();
        records_ = std::move(records);
        endResetModel();
    }
    const std::vector<T>& records() const { return records_; }
    // The record of a grid row, or null for the empty row.
    const T* record(int row) const {
        return row >= 0 && row < static_cast<int>(records_.size())
                   ? &records_[static_cast<size_t>(row)]
                   : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : std::max(1, static_cast<int>(records_.size()));
    }

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation == Qt::Vertical) {
            if (role == Qt::DisplayRole && record(section)) {
                return section + 1;
            }
            if (role == Qt::TextAlignmentRole) {
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            }
            return {};
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

protected:
    std::vector<T> records_;
};
