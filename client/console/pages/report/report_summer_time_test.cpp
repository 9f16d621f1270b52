// The report on the days the clock changes: with TZ=Europe/Berlin on 29.03.2026 (the readings
// 2:00-3:00 are skipped) and 25.10.2026 (they are shown twice), and with TZ=America/Santiago
// on 06.09.2026 (midnight is skipped). Cells are cut on the clock's readings: every cell is
// labelled with its reading, and each call of the repeated hour counts once, in the 2:00 cell.

#include <gtest/gtest.h>

#include "report_count.h"
#include "report_kinds.h"
#include "report_labels.h"
#include "time/zone_test_util.h"

QT_BEGIN_NAMESPACE
// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using report::ReportPeriod;

tdt::TDateTime reading(int month, int day, int hour, int minute) {
    return tdt::fromWallClock(QDate(2026, month, day), QTime(hour, minute));
}

// The labels of an hourly day, table and chart, in Berlin.
TEST(ReportSummerTime, EveryHourOfTheChangeDaysIsLabelled) {
    const TimeZoneScope berlin("Europe/Berlin");
    for (const QDate date : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        const ReportPeriod day{tdt::fromDate(date), tdt::fromDate(date) + 1, 60};
        const ReportPeriod sameDay{tdt::fromDate(date), tdt::fromDate(date) + 1439 / 1440.0, 60};
        ASSERT_EQ(report::cellCount(day), 24);
        for (int hour = 0; hour < 24; ++hour) {
            const QString text = QStringLiteral("%1:00:00").arg(hour);
            const QString withDate = date.toString(QStringLiteral("dd.MM.yyyy ")) + text;
            EXPECT_EQ(report::cellLabel(day, hour), withDate);
            EXPECT_EQ(report::pointLabel(day, hour), withDate);
            EXPECT_EQ(report::pointLabel(sameDay, hour), text);
        }
    }
}

TEST(ReportSummerTime, SkippedMidnightKeepsItsDateInSantiago) {
    const TimeZoneScope santiago("America/Santiago");
    const ReportPeriod days{reading(9, 4, 0, 0), reading(9, 9, 0, 0), 1440};
    const QStringList expected{"04.09.2026", "05.09.2026", "06.09.2026", "07.09.2026",
                               "08.09.2026"};
    QStringList cells, points;
    for (int i = 0; i < report::cellCount(days); ++i) {
        cells << report::cellLabel(days, i);
        points << report::pointLabel(days, i);
    }
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(points, expected);
    const ReportPeriod hours{reading(9, 5, 22, 0), reading(9, 6, 2, 0), 60};
    EXPECT_EQ(report::cellLabel(hours, 2), "06.09.2026 0:00:00");
    EXPECT_EQ(report::pointLabel(hours, 2), "06.09.2026 0:00:00");
}

// Rows come in the order the service wrote them. Two calls in the repeated hour, at 2:10 and 2:05
// on the clock, count once each in the 2:00 cell; none counts in the skipped hour of spring.
TEST(ReportSummerTime, CallsOfTheRepeatedHourCountOnceEach) {
    const TimeZoneScope berlin("Europe/Berlin");
    constexpr int32_t kOffHook = report::RM_LOOP_CLOSED, kOnHook = report::RM_LOOP_OPEN;
    const auto call = [](std::vector<TEventRec>& rows, tdt::TDateTime from, tdt::TDateTime to) {
        const int code = static_cast<int>(rows.size()) + 1;
        rows.push_back({code, from, 3, kOffHook, QString(), QStringLiteral("CH1"), 0, QString()});
        rows.push_back({code + 1, from, 5, 1, QString(), QStringLiteral("CH1"), 0, QString()});
        rows.push_back({code + 2, to, 3, kOnHook, QString(), QStringLiteral("CH1"), 0, QString()});
    };
    std::vector<TEventRec> autumn;
    call(autumn, reading(10, 25, 1, 50), reading(10, 25, 1, 55));
    call(autumn, reading(10, 25, 2, 10), reading(10, 25, 2, 15));  // summer time
    call(autumn, reading(10, 25, 2, 5), reading(10, 25, 2, 12));   // an hour later
    call(autumn, reading(10, 25, 3, 10), reading(10, 25, 3, 15));
    const ReportPeriod night{reading(10, 25, 0, 0), reading(10, 25, 4, 0), 60};
    const std::vector<int32_t> counts{0, 1, 2, 1};
    const int kinds = report::kIncomingCalls | report::kAttendantAnswered;
    const auto series = report::countReport(EventRows::of(autumn), night, kinds);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].counts, counts) << "incoming calls";
    EXPECT_EQ(series[1].counts, counts) << "calls the attendant answered";

    std::vector<TEventRec> spring;
    call(spring, reading(3, 29, 1, 50), reading(3, 29, 1, 59));
    call(spring, reading(3, 29, 3, 10), reading(3, 29, 3, 15));
    const ReportPeriod springNight{reading(3, 29, 0, 0), reading(3, 29, 4, 0), 60};
    EXPECT_EQ(
        report::countReport(EventRows::of(spring), springNight, report::kIncomingCalls)[0].counts,
        (std::vector<int32_t>{0, 1, 0, 1}));
}

}  // namespace
