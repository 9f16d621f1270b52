// The schedules of a channel on the real service: adding, changing and deleting
// them through the dialog, an overlap refused by the service, a reload that fails,
// and the keys of the schedule grid.

#include <QMessageBox>

#include "channel_page_test_util.h"
#include "start_plan_form.h"
#include "widgets/layout_check_test_util.h"

namespace channelpagetest {
namespace {

class PlanPanelTest : public ChannelPageTest {
protected:
    void SetUp() override {
        ChannelPageTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        addProgram(QStringLiteral("Дневной режим"));
        addProgram(QStringLiteral("Ночной режим"));
        plans = page->planPanel();
        clickRow("CH1");
    }

    // A week-day schedule of program `program` (index in the list) on `days`.
    static StartPlanValues week(int program, uint8_t days, QTime start, QTime duration) {
        StartPlanValues v;
        v.isOn = true;
        v.program = program;
        v.days = days;
        v.timeStart = start;
        v.timeDurat = duration;
        v.dateBegin = v.dateEnd = QDate::currentDate();
        return v;
    }

    // The next schedule dialog gets `values` (saved as a picture when `screen` is
    // given) and is closed with "ОК"; what it showed first is kept.
    void answerDialog(const StartPlanValues& values, const QString& screen = {},
                      StartPlanValues* shown = nullptr) {
        console.user().add([=](QWidget* w) {
            auto* d = qobject_cast<TformStartPlan*>(w);
            if (!d) {
                return false;
            }
            if (shown) {
                *shown = d->values();
            }
            d->setValues(values);
            if (!screen.isEmpty()) {
                guitest::saveScreen(d, screen);
            }
            d->btnOK()->click();
            return true;
        });
    }

    QString planCell(int row, int column) {
        return plans->model().data(plans->model().index(row, column)).toString();
    }
    void pressOnPlans(Qt::Key key) {
        plans->gridPlan()->setFocus();
        QTest::keyClick(plans->gridPlan(), key);
    }

    PlanPanel* plans = nullptr;
};

TEST_F(PlanPanelTest, AddChangeAndDeleteRoundTrips) {
    EXPECT_EQ(plans->model().rowCount(), 1);
    EXPECT_TRUE(plans->ChannelPlans().empty());

    StartPlanValues shown;
    answerDialog(week(0, 0b0010101, QTime(9, 0), QTime(8, 30)), "start_plan_form_week", &shown);
    QTest::mouseClick(plans->btnPlanAdd(), Qt::LeftButton);
    EXPECT_TRUE(shown.isOn);
    EXPECT_EQ(shown.program, -1);
    EXPECT_EQ(shown.kind, ptWeekDays);
    ASSERT_EQ(plans->ChannelPlans().size(), 1u);
    EXPECT_EQ(planCell(0, PlanTableModel::colLaunch), QStringLiteral("ПН-СР-ПТ"));
    EXPECT_EQ(planCell(0, PlanTableModel::colStart), "9:00");
    EXPECT_EQ(planCell(0, PlanTableModel::colStop), "8:30");
    EXPECT_EQ(planCell(0, PlanTableModel::colProgram), QStringLiteral("Дневной режим"));
    EXPECT_EQ(plans->ChannelPlans()[0].ChannelID, page->Channels()[0].code);

    // A period from Insert in the grid, inactive.
    StartPlanValues period = week(1, 0, QTime(0, 0), QTime(0, 0));
    period.kind = ptPeriod;
    period.isOn = false;
    period.dateBegin = QDate(2026, 12, 30);
    period.timeBeginChecked = true;
    period.timeBegin = QTime(18, 0);
    period.dateEnd = QDate(2027, 1, 9);
    answerDialog(period, "start_plan_form_period");
    pressOnPlans(Qt::Key_Insert);
    ASSERT_EQ(plans->ChannelPlans().size(), 2u);
    EXPECT_EQ(planCell(1, PlanTableModel::colStart), "30.12.2026 18:00");
    EXPECT_EQ(planCell(1, PlanTableModel::colStop), "09.01.2027");
    EXPECT_EQ(planCell(1, PlanTableModel::colActive), QStringLiteral("Нет"));
    EXPECT_EQ(widgets::testing::cutCells(plans->gridPlan()), std::vector<QString>{});
    guitest::saveScreen(&console.form(), QStringLiteral("channel_list_with_schedules"));

    // Enter changes the selected schedule: the dialog shows it as stored.
    clickCell(plans->gridPlan(), 0, PlanTableModel::colLaunch);
    answerDialog(week(1, 0x7F, QTime(8, 0), QTime(12, 0)), {}, &shown);
    pressOnPlans(Qt::Key_Return);
    EXPECT_EQ(shown.program, 0);
    EXPECT_EQ(shown.days, 0b0010101);
    EXPECT_EQ(shown.timeStart, QTime(9, 0));
    ASSERT_EQ(plans->ChannelPlans().size(), 2u);
    EXPECT_EQ(planCell(0, PlanTableModel::colLaunch), QStringLiteral("ПН-ВТ-СР-ЧТ-ПТ-СБ-ВС"));
    EXPECT_EQ(planCell(0, PlanTableModel::colProgram), QStringLiteral("Ночной режим"));

    // Cancel changes nothing.
    const std::vector<TPlanRec> before = plans->ChannelPlans();
    console.user().add([](QWidget* w) {
        auto* d = qobject_cast<TformStartPlan*>(w);
        if (d) {
            d->reject();
        }
        return d != nullptr;
    });
    QTest::mouseClick(plans->btnPlanEdit(), Qt::LeftButton);
    EXPECT_EQ(plans->ChannelPlans(), before);

    // Delete asks first: "Нет" keeps the schedule, "Да" deletes it.
    clickCell(plans->gridPlan(), 1, PlanTableModel::colLaunch);
    console.user().answerBox(QStringLiteral("Удалить задание из плана?"), QMessageBox::No);
    pressOnPlans(Qt::Key_Delete);
    EXPECT_EQ(plans->ChannelPlans().size(), 2u);
    console.user().answerBox(QStringLiteral("Удалить задание из плана?"), QMessageBox::Yes);
    QTest::mouseClick(plans->btnPlanDelete(), Qt::LeftButton);
    ASSERT_EQ(plans->ChannelPlans().size(), 1u);
    EXPECT_EQ(planCell(0, PlanTableModel::colProgram), QStringLiteral("Ночной режим"));

    // Another channel has schedules of its own.
    clickRow("CH2");
    EXPECT_TRUE(plans->ChannelPlans().empty());
    EXPECT_EQ(console.user().boxes(), QStringList({QStringLiteral("Удалить задание из плана?"),
                                                   QStringLiteral("Удалить задание из плана?")}));
}

TEST_F(PlanPanelTest, TheServiceRefusesAnOverlapAndTheDialogWhatCannotRun) {
    answerDialog(week(0, 1, QTime(9, 0), QTime(2, 0)));
    QTest::mouseClick(plans->btnPlanAdd(), Qt::LeftButton);
    ASSERT_EQ(plans->ChannelPlans().size(), 1u);

    // Monday 10:00 overlaps Monday 9:00 for two hours.
    console.user().clearBoxes();
    answerDialog(week(1, 1, QTime(10, 0), QTime(1, 0)));
    QTest::mouseClick(plans->btnPlanAdd(), Qt::LeftButton);
    EXPECT_EQ(console.user().boxes(),
              QStringList(QStringLiteral("Время заданий в плане не должно пересекаться.")));
    EXPECT_EQ(plans->ChannelPlans().size(), 1u);

    // The dialog itself keeps a schedule without a day open with its message.
    console.user().clearBoxes();
    bool stillOpen = false;
    console.user().add([](QWidget* w) {
        auto* d = qobject_cast<TformStartPlan*>(w);
        if (!d) {
            return false;
        }
        d->setValues(week(1, 0, QTime(10, 0), QTime(1, 0)));
        QTimer::singleShot(0, d->btnOK(), &QPushButton::click);
        return true;
    });
    // Once the message has been answered, the dialog is looked at and cancelled.
    console.user().add([&](QWidget* w) {
        auto* d = qobject_cast<TformStartPlan*>(w);
        if (!d || console.user().boxes().isEmpty()) {
            return false;
        }
        stillOpen = d->isVisible();
        d->reject();
        return true;
    });
    QTest::mouseClick(plans->btnPlanAdd(), Qt::LeftButton);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(console.user().boxes(), QStringList(QStringLiteral("Не задан день недели.")));
    EXPECT_EQ(plans->ChannelPlans().size(), 1u);
}

TEST_F(PlanPanelTest, AFailedReloadLeavesNoScheduleToChange) {
    answerDialog(week(0, 1, QTime(9, 0), QTime(2, 0)));
    QTest::mouseClick(plans->btnPlanAdd(), Qt::LeftButton);
    ASSERT_EQ(plans->ChannelPlans().size(), 1u);

    exec(QStringLiteral("alter table plans rename to plans_away"));
    console.user().clearBoxes();
    clickRow("CH2");
    clickRow("CH1");
    EXPECT_EQ(console.user().boxes(),
              QStringList({QStringLiteral("Ошибка выполнения запроса на сервере."),
                           QStringLiteral("Ошибка выполнения запроса на сервере.")}));
    EXPECT_TRUE(plans->ChannelPlans().empty());
    EXPECT_EQ(plans->model().rowCount(), 1);
    EXPECT_EQ(planCell(0, PlanTableModel::colLaunch), QString());
    // Nothing to delete or change: no question, no dialog.
    console.user().clearBoxes();
    pressOnPlans(Qt::Key_Delete);
    pressOnPlans(Qt::Key_Return);
    EXPECT_TRUE(console.user().boxes().isEmpty());
    exec(QStringLiteral("alter table plans_away rename to plans"));
}

}  // namespace
}  // namespace channelpagetest
