// The start and stop rules of the schedules, as a table of moments and as a walk
// through a simulated week in which the service serves every request at once.

#include <gtest/gtest.h>

#include <QStringList>

#include "plan/plan_rules.h"
#include "plan/plan_tables.h"
#include "plan/plan_test_util.h"

using namespace plantest;
using plan::PlanAction;

// A PrintTo in the namespace that holds QString lets googletest find it by argument lookup, so a
// failing QStringList comparison prints its quoted strings.
QT_BEGIN_NAMESPACE
// Readable failure messages for the walks.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

TEST(PlanClock, WeekdayAndMinuteOfAMoment) {
    // at(d, h, m) counts d days from a Monday, so day 6 is a Sunday and day 7 is the next Monday.
    EXPECT_EQ(plan::WeekdayOf(at(0, 9, 0)), 1);  // Monday
    EXPECT_EQ(plan::WeekdayOf(at(6, 23, 59)), 7);
    EXPECT_EQ(plan::WeekdayOf(at(7, 0, 0)), 1);
    EXPECT_EQ(plan::WeekdayOf(0.0), 6);  // day 0 was a Saturday

    // 11:00 is not exact as a double; it must not read as 10:59.
    EXPECT_EQ(plan::MinuteOf(hm(11, 0)), 660u);
    // 10:59 plus 59.9996 s is 39 599 999.6 ms, which rounds to 39 600 000 ms, or minute 660.
    // Adding only 59 s stays in minute 659.
    EXPECT_EQ(plan::MinuteOf(hm(10, 59) + 59.9996 / 86400), 660u);
    EXPECT_EQ(plan::MinuteOf(hm(10, 59) + 59.0 / 86400), 659u);
    // Two days plus 01:00 is 2 × 1440 + 60 = 2940 minutes after the start of day 0.
    EXPECT_EQ(plan::MinuteOf(2.0 + hm(1, 0)), 2u * 1440 + 60);
    // Values no rule can compare.
    EXPECT_FALSE(plan::MinuteOf(-0.5).has_value());
    // 1e10 days is about 1.44e13 minutes, beyond the 2^32 - 1 that a uint32_t holds.
    EXPECT_FALSE(plan::MinuteOf(1e10).has_value());
    EXPECT_FALSE(plan::MinuteOf(std::numeric_limits<double>::quiet_NaN()).has_value());
}

namespace {

// One row of the rule table: the schedule, whether the channel runs, the planned start of its run,
// the scan moment, whether this is the first scan, and the expected action.
struct RuleCase {
    const char* name;
    TPlanRec plan;
    bool running;
    tdt::TDateTime wasStart;
    tdt::TDateTime now;
    bool firstScan;
    PlanAction expected;
};

// Each helper takes its schedule by value and returns a copy with one field changed, so the
// fixtures themselves stay unchanged.
TPlanRec inactive(TPlanRec s) {
    s.IsOn = false;
    return s;
}

TPlanRec ofType(TPlanRec s, uint8_t type) {
    s.PlanType = type;
    return s;
}

}  // namespace

TEST(PlanRules, StartAndStopTable) {
    const TPlanRec monWed = weekDays(day(1) | day(3), hm(9, 0), hm(2, 0));
    // Friday 23:00 plus three hours ends at Saturday 02:00, so the window crosses midnight and its
    // stop falls on the next day.
    const TPlanRec friNight = weekDays(day(5), hm(23, 0), hm(3, 0));
    // This period runs from Monday 10:00 to Wednesday 18:00. A start on a middle day succeeds
    // because an idle channel is checked only against the period's start and stop minutes.
    const TPlanRec march = period(at(0, 10, 0), at(2, 18, 0));
    const PlanAction none = PlanAction::None, start = PlanAction::Start, stop = PlanAction::Stop;
    // Starting is half open: 10:59 starts and 11:00 does not. A running channel is stopped only
    // when its planned start lies in this schedule's window on a listed day, so the runs started
    // at 14:00 and on Tuesday are left alone. For the period, any run is stopped in the stop
    // minute itself. Past that minute, only a run is stopped whose start lies on a period day at
    // the period's start time or inside the period, as with 11:00 on Monday.
    const RuleCase cases[] = {
        {"listed day inside the window", monWed, false, 0, at(0, 9, 0, 30), false, start},
        {"listed day at the last minute", monWed, false, 0, at(0, 10, 59), false, start},
        {"listed day at the window's end", monWed, false, 0, at(0, 11, 0), false, none},
        {"listed day before the window", monWed, false, 0, at(0, 8, 59), false, none},
        {"day not listed", monWed, false, 0, at(1, 9, 30), false, none},
        {"stop minute of its own run", monWed, true, at(0, 9, 0), at(0, 11, 0), false, stop},
        {"minute before the stop", monWed, true, at(0, 9, 0), at(0, 10, 59), false, none},
        {"stop minute missed", monWed, true, at(0, 9, 0), at(0, 13, 20), false, stop},
        {"run that another schedule started", monWed, true, at(0, 14, 0), at(0, 16, 0), false,
         none},
        {"run started on a day not listed", monWed, true, at(1, 9, 0), at(1, 12, 0), false, none},
        {"inactive schedule", inactive(monWed), false, 0, at(0, 9, 30), false, none},
        {"window crossing midnight, before it", friNight, false, 0, at(4, 23, 30), false, start},
        {"window crossing midnight, after it", friNight, false, 0, at(5, 0, 30), false, none},
        {"crossing run before its stop", friNight, true, at(4, 23, 0), at(5, 1, 59), false, none},
        {"crossing run at its stop", friNight, true, at(4, 23, 0), at(5, 2, 0), false, stop},
        {"period before its start", march, false, 0, at(0, 9, 59), false, none},
        {"period at its start", march, false, 0, at(0, 10, 0), false, start},
        {"period on a middle day", march, false, 0, at(1, 3, 0), false, start},
        {"period at its stop, idle", march, false, 0, at(2, 18, 0), false, none},
        {"period's own run at its stop", march, true, at(1, 10, 0), at(2, 18, 0), false, stop},
        {"period's run after a missed stop", march, true, at(2, 10, 0), at(3, 8, 0), false, stop},
        {"period's run inside the period", march, true, at(0, 10, 0), at(2, 17, 59), false, none},
        {"run another schedule started later", march, true, at(7, 9, 0), at(7, 9, 30), false, none},
        {"any run in the period's stop minute", march, true, at(2, 14, 0), at(2, 18, 0), false,
         stop},
        {"another schedule's run after the stop", march, true, at(2, 19, 0), at(2, 20, 0), false,
         none},
        {"run of a period whose start changed", march, true, at(0, 11, 0), at(2, 18, 30), false,
         stop},
        {"after restart, first scan", afterRestart(), false, 0, at(0, 9, 0), true, start},
        {"after restart, later scans", afterRestart(), false, 0, at(0, 9, 0), false, none},
        {"after restart, channel running", afterRestart(), true, at(0, 0, 0), at(0, 9, 0), true,
         none},
        {"unknown kind of schedule", ofType(monWed, 5), false, 0, at(0, 9, 30), true, none},
    };
    // decide() takes the scan moment as a QDateTime, so each reading is first converted with
    // tdt::toDateTime.
    for (const RuleCase& c : cases) {
        EXPECT_EQ(plan::decide(c.plan, c.running, c.wasStart, tdt::toDateTime(c.now), c.firstScan),
                  c.expected)
            << c.name;
    }
}

TEST(PlanRules, PlannedStartIsTodayAtTheScheduleTime) {
    const TPlanRec monWed = weekDays(day(1) | day(3), hm(9, 0), hm(2, 0));
    // The Monday reading 09:00:30 gives Monday 09:00, which is today's date plus the time of day
    // of the schedule's start.
    EXPECT_DOUBLE_EQ(plan::plannedStart(monWed, at(0, 9, 0, 30)), at(0, 9, 0));
    EXPECT_DOUBLE_EQ(plan::plannedStart(afterRestart(), at(2, 15, 0)), at(2, 0, 0));
}

TEST(PlanRules, UsableDurations) {
    // Durations count in whole minutes. Thirty seconds is minute 0 and fails, while one minute and
    // 23:59 pass. A full day of 1440 minutes or more fails, and a negative value has no minute.
    EXPECT_FALSE(plan::usableDuration(0.0));
    EXPECT_FALSE(plan::usableDuration(30.0 / 86400));
    EXPECT_TRUE(plan::usableDuration(hm(0, 1)));
    EXPECT_TRUE(plan::usableDuration(hm(23, 59)));
    EXPECT_FALSE(plan::usableDuration(1.0));
    EXPECT_FALSE(plan::usableDuration(1.0 + hm(2, 0)));
    EXPECT_FALSE(plan::usableDuration(-hm(2, 0)));
}

TEST(PlanWeek, WeekDaysStartAndStopOnListedDaysOnly) {
    // The walk goes from Monday 00:00 to Sunday 23:59 and lists each start and stop with its week
    // day and time. Only Monday and Wednesday appear.
    EXPECT_EQ(
        walk({weekDays(day(1) | day(3), hm(9, 0), hm(2, 0))}, at(0, 0, 0), at(6, 23, 59)),
        QStringList({"start Mon 09:00", "stop Mon 11:00", "start Wed 09:00", "stop Wed 11:00"}));
}

TEST(PlanWeek, WindowAcrossMidnightStopsTheNextMorning) {
    EXPECT_EQ(walk({weekDays(day(5), hm(23, 0), hm(3, 0))}, at(0, 0, 0), at(6, 23, 59)),
              QStringList({"start Fri 23:00", "stop Sat 02:00"}));
}

TEST(PlanWeek, SundayWindowStopsOnMondayOfTheNextWeek) {
    // The walk starts on day 6, a Sunday, and runs into day 7, the next Monday, where 22:00 plus
    // four hours ends the run at 02:00.
    EXPECT_EQ(walk({weekDays(day(7), hm(22, 0), hm(4, 0))}, at(6, 0, 0), at(7, 23, 59)),
              QStringList({"start Sun 22:00", "stop Mon 02:00"}));
}

TEST(PlanWeek, PeriodAcrossDays) {
    EXPECT_EQ(walk({period(at(0, 10, 0), at(2, 18, 0))}, at(0, 0, 0), at(6, 23, 59)),
              QStringList({"start Mon 10:00", "stop Wed 18:00"}));
}

TEST(PlanWeek, ServiceStartedInsideAPeriodStartsAtOnceAndStopsAtItsEnd) {
    // The walk begins on Tuesday at 15:07, already inside the period, so the first scan starts the
    // program at once rather than waiting for the period's start time.
    EXPECT_EQ(walk({period(at(0, 10, 0), at(2, 18, 0))}, at(1, 15, 7), at(3, 0, 0)),
              QStringList({"start Tue 15:07", "stop Wed 18:00"}));
}

// Scans seven minutes apart from 08:58 fall at 09:05, 09:12, and so on to 10:57 and then 11:04.
// The start comes at the first scan inside the window, and the stop comes at the first scan at or
// past 11:00.
TEST(PlanWeek, StopMinuteSkippedByTheClockStillStops) {
    // Scans every 7 minutes: 11:00 itself is never scanned.
    const QStringList lines =
        walk({weekDays(day(1), hm(9, 0), hm(2, 0))}, at(0, 8, 58), at(0, 12, 0), 7 * 60);
    EXPECT_EQ(lines, QStringList({"start Mon 09:05", "stop Mon 11:04"}));
}

TEST(PlanWeek, AfterRestartStartsOnceAndNeverStops) {
    // The run-once schedule starts on the first scan only. No stop rule applies to it, so it is
    // still running two days later.
    EXPECT_EQ(walk({afterRestart()}, at(2, 14, 0), at(4, 0, 0)), QStringList({"start Wed 14:00"}));
    // A failing first start is not tried again.
    EXPECT_EQ(
        walk({afterRestart()}, at(2, 14, 0), at(2, 15, 0), 60, [](tdt::TDateTime) { return true; }),
        QStringList({"failed Wed 14:00"}));
}

// The last argument returns true for a start that fails. It fails while the scan is earlier than
// 09:02, and the 1e-9 margin keeps the 09:02 scan itself from reading as earlier through rounding.
// The window stays open, so each scan in it asks again.
TEST(PlanWeek, FailingStartIsRetriedWhileTheWindowLasts) {
    const tdt::TDateTime works = at(0, 9, 2);
    EXPECT_EQ(
        walk({weekDays(day(1), hm(9, 0), hm(1, 0))}, at(0, 8, 59), at(0, 10, 30), 60,
             [works](tdt::TDateTime now) { return now < works - 1e-9; }),
        QStringList({"failed Mon 09:00", "failed Mon 09:01", "start Mon 09:02", "stop Mon 10:00"}));
}

TEST(PlanWeek, InactiveScheduleIsLeftAlone) {
    TPlanRec off = weekDays(day(1), hm(9, 0), hm(1, 0));
    off.IsOn = false;
    // With IsOn false, decide() returns None at every scan, so the walk records nothing.
    EXPECT_TRUE(walk({off}, at(0, 0, 0), at(0, 23, 59)).isEmpty());
}

TEST(PlanWeek, ChannelStoppedFromAConsoleInsideItsWindowIsStartedAgain) {
    PlanTables t;
    t.Plans = {weekDays(day(1), hm(9, 0), hm(2, 0))};
    t.PlanChannels.push_back({1, true, QStringLiteral("ch1"), at(0, 9, 0)});
    // The channel is running the run this schedule planned for 09:00, so at 09:30 nothing is
    // asked.
    EXPECT_TRUE(t.scan(when(0, 9, 30), {}).empty());
    // The console's stop ends the program; the reload shows the channel idle.
    t.PlanChannels[0] = {1, false, QStringLiteral("ch1"), 0};
    // Once the channel shows idle inside the window, the next scan asks for a start again. The
    // request carries today's date with the schedule's 09:00 as its planned start.
    const auto asked = t.scan(when(0, 9, 31), {});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, PlanRequest::Kind::Start);
    EXPECT_EQ(asked[0].PrgID, 7);
    EXPECT_EQ(asked[0].ChannelHardName, QStringLiteral("ch1"));
    EXPECT_DOUBLE_EQ(asked[0].PlannedStart, at(0, 9, 0));
    // The scan is expected to store that planned start in the channel's WasStart as well.
    EXPECT_DOUBLE_EQ(t.PlanChannels[0].WasStart, at(0, 9, 0));
}

TEST(PlanWeek, ChannelWithAWaitingRequestIsNotAskedAgain) {
    PlanTables t;
    t.Plans = {weekDays(day(1), hm(9, 0), hm(2, 0))};
    t.PlanChannels.push_back({1, false, QStringLiteral("ch1"), 0});
    // The second argument tells whether a channel already has a request waiting. While channel 1
    // has one, the scan asks nothing. Once none is waiting, the next scan asks exactly once.
    EXPECT_TRUE(t.scan(when(0, 9, 30), [](int32_t code) { return code == 1; }).empty());
    EXPECT_EQ(t.scan(when(0, 9, 31), [](int32_t) { return false; }).size(), 1u);
}
