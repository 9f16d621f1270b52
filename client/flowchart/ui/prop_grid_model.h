#pragma once
// The property grid's rows over the current block of the diagram: an empty header row,
// "Команда" with the block's picture, "Действие" with its caption, then one row per
// parameter (its title and value). Read straight from the diagram; nothing is copied.

#include <QAbstractTableModel>

#include "flowchart/diagram.h"

namespace flowchart::ui {

class PropGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kHeaderRow = 0;
    static constexpr int kCommandRow = 1;
    static constexpr int kActionRow = 2;
    static constexpr int kFirstParamRow = 3;

    explicit PropGridModel(const Diagram& d, QObject* parent = nullptr)
        : QAbstractTableModel(parent), d_(d) {}

    // The block shown, -1 for none.
    void setBlock(int block);
    int block() const { return block_; }
    bool hasBlock() const { return d_.validBlock(block_); }
    // The parameter of a grid row, -1 for the other rows.
    static int paramOf(int row) { return row >= kFirstParamRow ? row - kFirstParamRow : -1; }
    // The block's values changed.
    void valuesChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const Diagram& d_;
    int block_ = -1;
};

}  // namespace flowchart::ui
