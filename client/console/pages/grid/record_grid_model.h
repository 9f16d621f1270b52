#pragma once
// A grid model over the records of one list reply, a row a record, in reply order.

#include <vector>

#include "grid_model.h"

template <typename T>
class RecordGridModel : public GridModel {
public:
    explicit RecordGridModel(int columns, QObject* parent = nullptr) : GridModel(columns, parent) {}

    void setRecords(std::vector<T> records) {
        beginResetModel();
        records_ = std::move(records);
        endResetModel();
    }
    const std::vector<T>& records() const { return records_; }
    // The record of a grid row, or null for the blank row.
    const T* record(int row) const {
        return row >= 0 && row < recordRows() ? &records_[static_cast<size_t>(row)] : nullptr;
    }

protected:
    int recordRows() const override { return static_cast<int>(records_.size()); }

    std::vector<T> records_;
};
