// How the schedule grid writes each kind of schedule, and its model's rows.

#include "plan_texts.h"

#include <gtest/gtest.h>

#include <QBrush>

#include "grid_colors.h"
#include "plan_table_model.h"

namespace {

// Builds a TDateTime from calendar fields, so the period cases need no hand-computed day numbers.
tdt::TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return tdt::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

// Fills only the fields that the text functions read; IsOn and PrgName keep their defaults.
TPlanRec plan(uint8_t type, uint8_t days, tdt::TDateTime start, tdt::TDateTime stop,
              tdt::TDateTime during) {
    TPlanRec p;
    p.PlanType = type;
    p.Days = days;
    p.DTStart = start;
    p.DTStop = stop;
    p.DTDuring = during;
    return p;
}

TEST(PlanTexts, EachKindOfSchedule) {
    struct Case {
        const char* what;
        TPlanRec plan;
        QString launch, start, stop;
    };
    // Times are fractions of a day: 9.0/24 is 9:00, and 1.5/24 is an hour and a half.
    const double nineOClock = 9.0 / 24;
    const double ninety = 1.5 / 24;
    // The first case adds 45000 days to the start and sets DTStop to 7, so it passes only if a
    // week-day schedule's date part and DTStop are ignored. 5.0/24/12 is 25 minutes, and 23/24
    // plus 59/1440 is 23:59. Kind 7 matches no case, so every text is empty.
    const std::vector<Case> cases = {
        {"week days", plan(ptWeekDays, 0b0010101, 45000 + nineOClock, 7, ninety),
         QStringLiteral("ПН-СР-ПТ"), "9:00", "1:30"},
        {"every day", plan(ptWeekDays, 0x7F, 5.0 / 24 / 12, 0, 23.0 / 24 + 59.0 / 1440),
         QStringLiteral("ПН-ВТ-СР-ЧТ-ПТ-СБ-ВС"), "0:25", "23:59"},
        {"no day", plan(ptWeekDays, 0, nineOClock, 0, ninety), "", "9:00", "1:30"},
        {"period", plan(ptPeriod, 0, at(2026, 3, 2, 10, 5), at(2026, 3, 3), 0),
         QStringLiteral("Период"), "02.03.2026 10:05", "03.03.2026"},
        {"after restart", plan(ptAfterRestart, 0, 0, 0, 0), QStringLiteral("После перезагрузки"),
         "", ""},
        {"unknown kind", plan(7, 0x7F, nineOClock, 0, ninety), "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plantexts::launchText(c.plan), c.launch) << c.what;
        EXPECT_EQ(plantexts::startText(c.plan), c.start) << c.what;
        EXPECT_EQ(plantexts::stopText(c.plan), c.stop) << c.what;
    }
}

TEST(PlanTableModel, RowsOfTheScheduleGrid) {
    PlanTableModel m;
    EXPECT_EQ(m.rowCount(), 1);  // no schedule: one blank row
    EXPECT_FALSE(m.data(m.index(0, PlanTableModel::colActive)).isValid());

    // 0.5 of a day is noon and 0.25 is six hours, hence "12:00" and "6:00" in row0; Days set to 1
    // means Monday only.
    TPlanRec on = plan(ptWeekDays, 1, 0.5, 0, 0.25);
    on.IsOn = true;
    on.PrgName = QStringLiteral("Дневной режим");
    TPlanRec off = plan(ptAfterRestart, 0, 0, 0, 0);
    off.PrgName = QStringLiteral("Ночной режим");
    m.setPlans({on, off});
    ASSERT_EQ(m.rowCount(), 2);
    const QStringList row0 = {QStringLiteral("Да"), QStringLiteral("ПН"), "12:00", "6:00",
                              QStringLiteral("Дневной режим")};
    for (int c = 0; c < PlanTableModel::kColumnCount; ++c) {
        EXPECT_EQ(m.data(m.index(0, c)).toString(), row0[c]) << c;
    }
    EXPECT_EQ(m.data(m.index(1, PlanTableModel::colActive)).toString(), QStringLiteral("Нет"));
    EXPECT_EQ(
        m.data(m.index(1, PlanTableModel::colProgram), Qt::ForegroundRole).value<QBrush>().color(),
        gridcolors::kGreyText);
    // The active row has no foreground brush, so it keeps the view's own colour.
    EXPECT_FALSE(m.data(m.index(0, PlanTableModel::colProgram), Qt::ForegroundRole).isValid());
    // cell answers BackgroundRole with nothing, so the alternate colour of row 1 comes from the
    // base model.
    EXPECT_EQ(m.data(m.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              gridcolors::kAlternateRow);
}

}  // namespace
