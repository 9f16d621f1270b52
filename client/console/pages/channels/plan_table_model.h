#pragma once
// The schedule grid's model: the schedules of the selected channel from the last
// list reply, in ID order. Columns: active (drawn as a picture), launch, start,
// stop or duration, program. The row number is the vertical header's.

#include <vector>

#include "grid_model.h"
#include "records/plan_rec.h"

class PlanTableModel : public GridModel {
    Q_OBJECT
public:
    enum Column { colActive, colLaunch, colStart, colStop, colProgram, kColumnCount };

    explicit PlanTableModel(QObject* parent = nullptr) : GridModel(kColumnCount, parent) {}

    void setPlans(std::vector<TPlanRec> plans);
    const std::vector<TPlanRec>& plans() const { return plans_; }

    static int columnWidth(int column);

protected:
    int recordRows() const override { return static_cast<int>(plans_.size()); }
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    bool freeText(int column) const override { return column == colProgram; }

private:
    std::vector<TPlanRec> plans_;
};
