#pragma once
// The lower half of the channel page: the schedules of the channel selected in
// the channel grid, the buttons and pop-up menu that add, change and delete
// them, and the schedule dialog.

#include <QWidget>
#include <functional>
#include <vector>

#include "plan_table_model.h"
#include "records/channel_rec.h"
#include "records/prg_rec.h"

class ConsoleSession;
class PageHost;
class QMenu;
class QTableView;
class QToolButton;
class TformStartPlan;

class PlanPanel : public QWidget {
    Q_OBJECT
public:
    // `currentChannel` gives the channel row selected in the channel grid, or
    // null when none is.
    PlanPanel(PageHost& host, std::function<const TChannelRec*()> currentChannel,
              QWidget* parent = nullptr);

    // Requests the schedules of the channel with this hard name and shows them.
    void ShowChannelPlan(const QString& channelHardName);
    // Requests 10, 3, 8 and 17; a successful change reloads the current channel's schedules.
    bool RequestChannelPlan(const QString& channelHardName);
    bool AddPlanTask(const TPlanRec& plan);
    bool EditPlanTask(const TPlanRec& plan);
    bool DeletePlanTask(int32_t planId);

    void btnPlanAddClick();
    void btnPlanEditClick();
    void btnPlanDeleteClick();

    const std::vector<TPlanRec>& ChannelPlans() const { return model_.plans(); }
    QTableView* gridPlan() const { return gridPlan_; }
    PlanTableModel& model() { return model_; }
    TformStartPlan* startPlanForm() const { return form_; }
    QToolButton* btnPlanAdd() const { return btnPlanAdd_; }
    QToolButton* btnPlanEdit() const { return btnPlanEdit_; }
    QToolButton* btnPlanDelete() const { return btnPlanDelete_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ConsoleSession& session();
    void reloadCurrent();
    // The data row selected in the grid, as an index into ChannelPlans(), or -1.
    int selectedPlan() const;
    // The selected schedule when no request is outstanding (else the busy notice), or -1.
    int planToChange();
    std::optional<std::vector<TPrgRec>> programList();
    void fitColumns();

    PageHost& host_;
    std::function<const TChannelRec*()> currentChannel_;
    PlanTableModel model_;
    QTableView* gridPlan_;
    QToolButton* btnPlanAdd_;
    QToolButton* btnPlanEdit_;
    QToolButton* btnPlanDelete_;
    QMenu* popupPlan_;
    TformStartPlan* form_;
};
