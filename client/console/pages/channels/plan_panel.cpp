/*
 * Shows the current channel's schedules in a grid, beside add, edit and delete buttons. The
 * context menu, a double click and the Return, Enter, Insert and Delete keys all work by clicking
 * those buttons, so every route passes the same checks. The channel comes from the currentChannel_
 * callback. Each add, edit or delete is sent to the service first, and only on success are the
 * current channel's schedules reloaded. Every path that sends a request first checks
 * session().readyForRequest().
 */
#include "plan_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "channel_pictures.h"
#include "console_session.h"
#include "grid_delegates.h"
#include "grid_setup.h"
#include "message_box.h"
#include "page_host.h"
#include "plan_requests.h"
#include "program_lists.h"
#include "start_plan_form.h"

namespace {

// The 18-pixel rows are taller than the 16-pixel active mark.
constexpr int kRowHeight = 18;

// The button has no parent here; the layout that takes it gives it one.
QToolButton* planButton(const QString& name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    return b;
}

}  // namespace

PlanPanel::PlanPanel(PageHost& host, std::function<const TChannelRec*()> currentChannel,
                     QWidget* parent)
    : QWidget(parent), host_(host), currentChannel_(std::move(currentChannel)) {
    gridPlan_ = new QTableView;
    gridPlan_->setObjectName(QStringLiteral("gridPlan"));
    gridPlan_->setModel(&model_);
    gridsetup::prepare(*gridPlan_, kRowHeight);
    // Only the active column draws a picture. The delegate is parented to the grid, so it is
    // deleted with the grid.
    gridPlan_->setItemDelegateForColumn(
        PlanTableModel::colActive,
        new PictureDelegate(PictureDelegate::Kind::ActiveMark, gridPlan_));
    // The filter catches keys before the grid itself handles them; see eventFilter.
    gridPlan_->installEventFilter(this);
    // Fitted here for the titles of the empty grid, and fitted again after each load.
    fitColumns();

    btnPlanAdd_ = planButton(QStringLiteral("btnPlanAdd"),
                             QStringLiteral("Добавить задание к плану"), pictures::addIcon());
    btnPlanEdit_ = planButton(QStringLiteral("btnPlanEdit"), QStringLiteral("Изменить задание"),
                              pictures::editIcon());
    btnPlanDelete_ = planButton(QStringLiteral("btnPlanDelete"),
                                QStringLiteral("Удалить задание из плана"), pictures::deleteIcon());
    connect(btnPlanAdd_, &QToolButton::clicked, this, &PlanPanel::btnPlanAddClick);
    connect(btnPlanEdit_, &QToolButton::clicked, this, &PlanPanel::btnPlanEditClick);
    connect(btnPlanDelete_, &QToolButton::clicked, this, &PlanPanel::btnPlanDeleteClick);

    auto* pnlPlanBtn = new QWidget;
    pnlPlanBtn->setObjectName(QStringLiteral("pnlPlanBtn"));
    pnlPlanBtn->setAutoFillBackground(true);
    QPalette pal = pnlPlanBtn->palette();
    pal.setColor(QPalette::Window, QColor(0xDC, 0xDC, 0xDC));
    pnlPlanBtn->setPalette(pal);
    auto* buttons = new QVBoxLayout(pnlPlanBtn);
    buttons->setContentsMargins(3, 3, 3, 3);
    buttons->addWidget(btnPlanAdd_);
    buttons->addWidget(btnPlanEdit_);
    buttons->addWidget(btnPlanDelete_);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(gridPlan_, 1);
    layout->addWidget(pnlPlanBtn);

    popupPlan_ = new QMenu(this);
    popupPlan_->setObjectName(QStringLiteral("popupPlan"));
    // Each menu item clicks its button, so it takes the same path as the button.
    popupPlan_->addAction(QStringLiteral("Добавить задание"), btnPlanAdd_, &QToolButton::click);
    popupPlan_->addAction(QStringLiteral("Изменить задание"), btnPlanEdit_, &QToolButton::click);
    popupPlan_->addAction(QStringLiteral("Удалить задание"), btnPlanDelete_, &QToolButton::click);
    // The menu appears only while schedules are listed, and not over the blank row of an empty
    // list.
    gridsetup::popupOnRecords(*gridPlan_, popupPlan_, [this] { return !ChannelPlans().empty(); });
    connect(gridPlan_, &QTableView::doubleClicked, btnPlanEdit_, &QToolButton::click);

    // A single form is reused for both adding and editing.
    form_ = new TformStartPlan(this);
}

ConsoleSession& PlanPanel::session() {
    return host_.session();
}

void PlanPanel::fitColumns() {
    gridsetup::fitColumns(*gridPlan_, PlanTableModel::kColumnCount, &PlanTableModel::columnWidth);
}

bool PlanPanel::RequestChannelPlan(const QString& channelHardName) {
    // The :: prefix calls the free request function rather than this member of the same name.
    std::optional<std::vector<TPlanRec>> plans = ::RequestChannelPlan(session(), channelHardName);
    // A failed reload shows no schedules, so that none is changed or deleted by
    // a row that is no longer there.
    model_.setPlans(plans ? std::move(*plans) : std::vector<TPlanRec>());
    return plans.has_value();
}

void PlanPanel::ShowChannelPlan(const QString& channelHardName) {
    // With a busy session nothing is requested, and the grid keeps its old rows.
    if (!session().readyForRequest()) {
        return;
    }
    RequestChannelPlan(channelHardName);
    fitColumns();
    // After every load, the first schedule becomes current, or none if there are no schedules.
    // After an edit, the selection therefore goes back to row 0.
    gridPlan_->setCurrentIndex(ChannelPlans().empty() ? QModelIndex() : model_.index(0, 0));
}

void PlanPanel::reloadCurrent() {
    const TChannelRec* channel = currentChannel_();
    // With no current channel, an empty hard name is requested.
    ShowChannelPlan(channel ? channel->channelhardname : QString());
}

bool PlanPanel::AddPlanTask(const TPlanRec& plan) {
    // On failure there is no reload, and the grid stays as it was.
    if (!::AddPlanTask(session(), plan)) {
        return false;
    }
    reloadCurrent();
    return true;
}

bool PlanPanel::EditPlanTask(const TPlanRec& plan) {
    if (!::EditPlanTask(session(), plan)) {
        return false;
    }
    reloadCurrent();
    return true;
}

bool PlanPanel::DeletePlanTask(int32_t planId) {
    if (!::DeletePlanTask(session(), planId)) {
        return false;
    }
    reloadCurrent();
    return true;
}

// Gives the current row if it shows a real schedule, and -1 for no current index or for the blank
// row.
int PlanPanel::selectedPlan() const {
    const QModelIndex current = gridPlan_->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    return row >= 0 && row < static_cast<int>(ChannelPlans().size()) ? row : -1;
}

std::optional<std::vector<TPrgRec>> PlanPanel::programList() {
    return RequestProgramList(session());
}

void PlanPanel::btnPlanAddClick() {
    if (!session().readyForRequest()) {
        return;
    }
    // The program list is fetched before the form opens, and the form is given that list. If the
    // fetch fails or there is no current channel, nothing happens.
    const std::optional<std::vector<TPrgRec>> programs = programList();
    const TChannelRec* channel = currentChannel_();
    if (!programs || !channel) {
        return;
    }
    TPlanRec plan;
    // A new schedule starts switched on and tied to the current channel's code; the form fills in
    // the rest.
    plan.IsOn = true;
    plan.ChannelID = channel->code;
    if (form_->Execute(plan, *programs)) {
        AddPlanTask(plan);
    }
}

int PlanPanel::planToChange() {
    return session().readyForRequest() ? selectedPlan() : -1;
}

void PlanPanel::btnPlanEditClick() {
    const int i = planToChange();
    if (i < 0) {
        return;
    }
    const std::optional<std::vector<TPrgRec>> programs = programList();
    if (!programs) {
        return;
    }
    // The form edits a copy, so a cancelled form leaves the model's record untouched. The copy
    // keeps its ID for the edit request.
    TPlanRec copy = ChannelPlans()[static_cast<size_t>(i)];
    if (form_->Execute(copy, *programs)) {
        EditPlanTask(copy);
    }
}

void PlanPanel::btnPlanDeleteClick() {
    const int i = planToChange();
    if (i < 0) {
        return;
    }
    // The schedule's ID is sent, not its row number.
    const int32_t id = ChannelPlans()[static_cast<size_t>(i)].ID;
    if (ui::askYesNo(host_.MsgBoxOwner(), QStringLiteral("Внимание!"),
                     QStringLiteral("Удалить задание из плана?"), false)) {
        DeletePlanTask(id);
    }
}

// Return and Enter edit, Insert adds and Delete deletes, each through a button click so that the
// button's checks apply. Handled keys return true so the grid does not act on them as well; all
// other events pass on.
bool PlanPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridPlan_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                btnPlanEdit_->click();
                return true;
            case Qt::Key_Insert:
                btnPlanAdd_->click();
                return true;
            case Qt::Key_Delete:
                btnPlanDelete_->click();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
