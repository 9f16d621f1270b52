#pragma once
// What the list pages' grid models share: one blank row while there is no
// record, the row numbers in the vertical header, every second row pale yellow,
// and the column titles.

#include <QAbstractTableModel>

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(int columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), columns_(columns) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    // Rows that show a record.
    virtual int recordRows() const = 0;
    // What cell (row, column) of a record row shows in `role`.
    virtual QVariant cell(int row, int column, int role) const = 0;
    virtual QString title(int column) const = 0;
    // Whether a column holds free text (widgets::kFreeTextRole).
    virtual bool freeText(int /*column*/) const { return false; }

private:
    int columns_;
};
