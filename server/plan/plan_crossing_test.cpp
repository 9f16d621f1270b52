// The overlap check as a table of pairs: the new schedule against one active
// schedule of the same channel.

#include <gtest/gtest.h>

#include "plan/plan_crossing.h"
#include "plan/plan_test_util.h"

using namespace plantest;
using plan::Crossing;

namespace {

// One row of the table: the new schedule n, the existing schedule x and what crossing() must
// return. The name labels a failing row.
struct PairCase {
    const char* name;
    TPlanRec n;
    TPlanRec x;
    Crossing expected;
};

}  // namespace

// Fixture names read as day, start and length: mon9for2 is Monday 09:00 for two hours. at(d, h, m)
// counts d days from a Monday, so day 6 is Sunday and day 7 is the next Monday.
TEST(PlanCrossing, PairsTable) {
    const TPlanRec mon9for2 = weekDays(day(1), hm(9, 0), hm(2, 0));
    const TPlanRec mon11for1 = weekDays(day(1), hm(11, 0), hm(1, 0));
    const TPlanRec tue11for1 = weekDays(day(2), hm(11, 0), hm(1, 0));
    const TPlanRec mon1130for1 = weekDays(day(1), hm(11, 30), hm(1, 0));
    const TPlanRec wed1130for1 = weekDays(day(3), hm(11, 30), hm(1, 0));
    const TPlanRec sun23for3 = weekDays(day(7), hm(23, 0), hm(3, 0));
    const TPlanRec mon1for1 = weekDays(day(1), hm(1, 0), hm(1, 0));
    const TPlanRec mon0230for1 = weekDays(day(1), hm(2, 30), hm(1, 0));
    const TPlanRec sun21for30m = weekDays(day(7), hm(21, 0), hm(0, 30));
    // 0x7F sets all seven day bits: every day at 10:00 for ten minutes.
    const TPlanRec everyDay10 = weekDays(0x7F, hm(10, 0), hm(0, 10));
    // No day bit is set, so this fixture produces no windows and crosses nothing.
    const TPlanRec noDays = weekDays(0, hm(9, 0), hm(2, 0));
    const TPlanRec monMorning = period(at(0, 10, 0), at(0, 12, 0));
    // Eight days is longer than the week, so on the week it overlaps any week-day window. Against
    // another period, though, only the real dates count.
    const TPlanRec eightDays = period(at(0, 0, 0), at(8, 0, 0));
    // Sunday 22:00 to Monday 02:00 runs past the end of the week, so it folds into [6 + 22/24, 7]
    // and [0, 2/24].
    const TPlanRec sunToMon = period(at(6, 22, 0), at(7, 2, 0));
    const TPlanRec laterPeriod = period(at(14, 0, 0), at(15, 0, 0));
    const TPlanRec touchingPeriod = period(at(0, 12, 0), at(0, 13, 0));
    const TPlanRec run = afterRestart();
    // This fixture starts two milliseconds after mon9for2 ends at 11:00. That is beyond the
    // one-millisecond tolerance, so the pair must not overlap.
    TPlanRec almostTouching = mon11for1;
    almostTouching.DTStart = hm(11, 0) + 2.0 / tdt::kMsPerDay;

    // Mixed pairs are listed in both orders because crossing() takes a different branch for each
    // order. In the row "Sunday window ended before Monday's", Sunday 23:00 plus three hours ends
    // Monday 02:00, which is before 02:30. In "long period against a later one", days 0 to 8 and
    // days 14 to 15 do not meet, even though the first period covers the whole week.
    const PairCase cases[] = {
        {"week days whose ends meet", mon9for2, mon11for1, Crossing::Overlap},
        {"ends apart by two milliseconds", mon9for2, almostTouching, Crossing::None},
        {"week days on other days", mon9for2, tue11for1, Crossing::None},
        {"window inside another", mon9for2, weekDays(day(1), hm(9, 30), hm(0, 30)),
         Crossing::Overlap},
        {"window around another", weekDays(day(1), hm(9, 30), hm(0, 30)), mon9for2,
         Crossing::Overlap},
        {"Sunday window into Monday", sun23for3, mon1for1, Crossing::Overlap},
        {"Monday window against a Sunday one", mon1for1, sun23for3, Crossing::Overlap},
        {"Sunday window ended before Monday's", sun23for3, mon0230for1, Crossing::None},
        {"no days listed", noDays, mon9for2, Crossing::None},
        {"period against a window it covers", monMorning, mon1130for1, Crossing::Overlap},
        {"window against a period that covers it", mon1130for1, monMorning, Crossing::Overlap},
        {"period against another day's window", monMorning, wed1130for1, Crossing::None},
        {"period longer than a week", eightDays, weekDays(day(4), hm(3, 0), hm(0, 5)),
         Crossing::Overlap},
        {"window against a period longer than a week", everyDay10, eightDays, Crossing::Overlap},
        {"period over the week's end, Monday part", sunToMon, mon1for1, Crossing::Overlap},
        {"period over the week's end, Sunday part", sunToMon, sun23for3, Crossing::Overlap},
        {"period over the week's end, clear", sunToMon, sun21for30m, Crossing::None},
        {"periods apart", monMorning, laterPeriod, Crossing::None},
        {"periods whose ends meet", monMorning, touchingPeriod, Crossing::Overlap},
        {"long period against a later one", eightDays, laterPeriod, Crossing::None},
        {"run-once against week days", run, mon9for2, Crossing::RunOnce},
        {"run-once against a period", run, monMorning, Crossing::RunOnce},
        {"run-once against run-once", run, afterRestart(), Crossing::RunOnce},
        {"week days against run-once", mon9for2, run, Crossing::RunOnce},
        {"period against run-once", monMorning, run, Crossing::RunOnce},
    };
    // Streaming the name into EXPECT_EQ shows which row failed.
    for (const PairCase& c : cases) {
        EXPECT_EQ(plan::crossing(c.n, c.x), c.expected) << c.name;
    }
}

// Sunday and Monday, each at 23:00 for three hours. Monday's window is [23/24, 1 + 2/24]. Sunday's
// window runs from 6 + 23/24 to 7 + 2/24 and is split at 7, so three intervals result, in the
// loop's order from Monday.
TEST(PlanCrossing, SundayWindowPastMidnightContinuesAtTheWeekStart) {
    const auto windows = plan::dayWindows(weekDays(day(7) | day(1), hm(23, 0), hm(3, 0)));
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_NEAR(windows[0].from, hm(23, 0), 1e-9);
    EXPECT_NEAR(windows[0].to, 1 + hm(2, 0), 1e-9);
    EXPECT_NEAR(windows[1].from, 6 + hm(23, 0), 1e-9);
    EXPECT_NEAR(windows[1].to, 7.0, 1e-9);
    EXPECT_NEAR(windows[2].from, 0.0, 1e-9);
    EXPECT_NEAR(windows[2].to, hm(2, 0), 1e-9);
}
