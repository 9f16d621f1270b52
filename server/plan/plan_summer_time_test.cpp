// Schedules on the days the clock changes: with TZ=Europe/Berlin on 29.03.2026 (02:00-03:00 is
// skipped) and 25.10.2026 (02:00-03:00 is shown twice), and with TZ=America/Santiago on
// 06.09.2026 (midnight is skipped). Each schedule switches its channel on and off once, at the
// moments its readings mean, and a duration keeps its real length.

#include <gtest/gtest.h>

#include "plan/plan_test_util.h"
#include "time/zone_test_util.h"

using namespace plantest;

namespace {

// Lets each test name local clock readings of 2026, including readings inside the skipped or
// repeated hour.
tdt::TDateTime reading(int month, int day, int hour, int minute) {
    return tdt::fromWallClock(QDate(2026, month, day), QTime(hour, minute));
}

TPlanRec sundays(int hour, int minute, int hours, int minutes) {
    // day(7) is bit 1<<6 (64), Sunday; hm converts to fractions of a day, so sundays(1, 30, 2, 0)
    // starts at 90/1440 = 0.0625 and lasts 120/1440.
    return weekDays(day(7), hm(hour, minute), hm(hours, minutes));
}

struct WalkCase {
    const char* name;
    TPlanRec plan;
    tdt::TDateTime from;
    tdt::TDateTime to;
    // The offsets appear because expectWalks passes true for walk's `offsets` argument.
    QStringList expected;  // "start Sun 03:00 +2": the reading and the offset from UTC
};

void expectWalks(const std::vector<WalkCase>& cases) {
    for (const WalkCase& c : cases) {
        // Scans every 60 seconds of real time with no failing starts; the case name is printed
        // when a case fails.
        EXPECT_EQ(walk({c.plan}, c.from, c.to, 60, {}, true), c.expected) << c.name;
    }
}

}  // namespace

TEST(PlanSummerTime, SkippedHourInBerlinMeansTheFirstMomentAfterIt) {
    const TimeZoneScope berlin("Europe/Berlin");
    const tdt::TDateTime dayStart = reading(3, 29, 0, 0);
    const tdt::TDateTime dayEnd = reading(3, 29, 23, 59);
    // For a start inside the gap, the expected lines show the first moment after it, 03:00 +2. A
    // duration runs in real time: 01:30 +1 plus one hour is 02:30 +1, which the clock shows as
    // 03:30 +2, and two hours give 04:30 +2. The first case begins its walk on 20 March, so the
    // schedule is seen nine days early and still starts at 03:00 +2.
    expectWalks({
        {"period from the gap, added nine days before",
         period(reading(3, 29, 2, 30), reading(3, 30, 10, 0)),
         reading(3, 20, 12, 0),
         reading(3, 30, 12, 0),
         {"start Sun 03:00 +2", "stop Mon 10:00 +2"}},
        {"period that ends in the gap",
         period(reading(3, 29, 0, 30), reading(3, 29, 2, 30)),
         dayStart,
         dayEnd,
         {"start Sun 00:30 +1", "stop Sun 03:00 +2"}},
        {"period from now to the gap",
         period(reading(3, 29, 1, 10), reading(3, 29, 2, 10)),
         reading(3, 29, 1, 10),
         dayEnd,
         {"start Sun 01:10 +1", "stop Sun 03:00 +2"}},
        {"week days from the gap, an hour",
         sundays(2, 30, 1, 0),
         dayStart,
         dayEnd,
         {"start Sun 03:00 +2", "stop Sun 04:00 +2"}},
        {"week days through the gap, an hour",
         sundays(1, 30, 1, 0),
         dayStart,
         dayEnd,
         {"start Sun 01:30 +1", "stop Sun 03:30 +2"}},
        {"week days through the gap, two hours",
         sundays(1, 30, 2, 0),
         dayStart,
         dayEnd,
         {"start Sun 01:30 +1", "stop Sun 04:30 +2"}},
        {"week days up to the gap",
         sundays(1, 0, 1, 0),
         dayStart,
         dayEnd,
         {"start Sun 01:00 +1", "stop Sun 03:00 +2"}},
    });
}

TEST(PlanSummerTime, RepeatedHourInBerlinCountsOnce) {
    const TimeZoneScope berlin("Europe/Berlin");
    const tdt::TDateTime dayStart = reading(10, 25, 0, 0);
    const tdt::TDateTime dayEnd = reading(10, 25, 23, 59);
    // Each reading in the repeated hour means its first pass, +2. A real hour from 02:30 +2 ends
    // at 02:30 +1, and twenty minutes end at 02:50 +2. The period across the change lasts seven
    // real hours, from 22:00 +2 to 04:00 +1.
    expectWalks({
        {"week days in the repeated hour, an hour",
         sundays(2, 30, 1, 0),
         dayStart,
         dayEnd,
         {"start Sun 02:30 +2", "stop Sun 02:30 +1"}},
        {"week days in the repeated hour, twenty minutes",
         sundays(2, 30, 0, 20),
         dayStart,
         dayEnd,
         {"start Sun 02:30 +2", "stop Sun 02:50 +2"}},
        {"week days through the repeated hour",
         sundays(1, 30, 2, 0),
         dayStart,
         dayEnd,
         {"start Sun 01:30 +2", "stop Sun 02:30 +1"}},
        {"week days from the second 02:00",
         sundays(3, 0, 1, 0),
         dayStart,
         dayEnd,
         {"start Sun 03:00 +1", "stop Sun 04:00 +1"}},
        {"period inside the repeated hour",
         period(reading(10, 25, 2, 30), reading(10, 25, 2, 45)),
         dayStart,
         dayEnd,
         {"start Sun 02:30 +2", "stop Sun 02:45 +2"}},
        {"period that ends in the repeated hour",
         period(reading(10, 25, 1, 0), reading(10, 25, 2, 30)),
         dayStart,
         dayEnd,
         {"start Sun 01:00 +2", "stop Sun 02:30 +2"}},
        {"period across the change",
         period(reading(10, 24, 22, 0), reading(10, 25, 4, 0)),
         reading(10, 24, 21, 0),
         dayEnd,
         {"start Sat 22:00 +2", "stop Sun 04:00 +1"}},
    });
}

TEST(PlanSummerTime, SkippedMidnightInSantiago) {
    const TimeZoneScope santiago("America/Santiago");
    // On 6 September the clock jumps from 00:00 to 01:00, from -4 to -3. A start at midnight fires
    // at 01:00 -3, and two real hours later is 03:00 -3. Both walks begin the evening before, so
    // the start is reached by passing through the gap.
    expectWalks({
        {"week days from midnight",
         sundays(0, 0, 2, 0),
         reading(9, 5, 20, 0),
         reading(9, 6, 23, 0),
         {"start Sun 01:00 -3", "stop Sun 03:00 -3"}},
        {"period of the whole day",
         period(reading(9, 6, 0, 0), reading(9, 7, 0, 0)),
         reading(9, 5, 20, 0),
         reading(9, 7, 2, 0),
         {"start Sun 01:00 -3", "stop Mon 00:00 -3"}},
    });
}

// The start request carries the schedule's reading as it is, not the moment it means.
TEST(PlanSummerTime, PlannedStartIsTheReadingOfTheSchedule) {
    const TimeZoneScope berlin("Europe/Berlin");
    PlanTables t;
    t.Plans = {sundays(2, 30, 1, 0)};
    t.PlanChannels.push_back({1, false, QStringLiteral("ch1"), 0});
    // The scan runs at 03:00, the first moment after the skipped hour, on a fresh PlanTables whose
    // FirstScan is still true.
    const auto asked = t.scan(tdt::toDateTime(reading(3, 29, 3, 0)), {});
    ASSERT_EQ(asked.size(), 1u);
    // The planned start is the schedule's 02:30 reading, not the scan's 03:00.
    EXPECT_DOUBLE_EQ(asked[0].PlannedStart, reading(3, 29, 2, 30));
}
