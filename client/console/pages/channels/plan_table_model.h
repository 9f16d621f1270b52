#pragma once
// The schedule grid's model: the schedules of the selected channel from the last
// list reply, in ID order. Columns: active (drawn as a picture), launch, start,
// stop or duration, program. The row number is the vertical header's.

#include <QAbstractTableModel>
#include <vector>

#include "records/plan_rec.h"

class PlanTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colActive, colLaunch, colStart, colStop, colProgram, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setPlans(std::vector<TPlanRec> plans);
    const std::vector<TPlanRec>& plans() const { return plans_; }

    // With no schedule the grid keeps one empty row.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static int columnWidth(int column);

private:
    std::vector<TPlanRec> plans_;
};
