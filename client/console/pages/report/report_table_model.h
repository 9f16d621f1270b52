#pragma once
// The report's table: one row per time cell, the cell's start and one column
// per series of the chosen kind.

#include <QAbstractTableModel>
#include <vector>

#include "report_count.h"

class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReport(const report::ReportPeriod& period, std::vector<TMySerie> series,
                   bool multiValue);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    report::ReportPeriod period_;
    std::vector<TMySerie> series_;
    bool multiValue_ = false;
    int rows_ = 0;
};
