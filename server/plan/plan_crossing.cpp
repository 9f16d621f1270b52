/*
 * Decides whether two schedules of one channel clash by laying week-day windows and periods onto
 * one week, counted in days from Monday 00:00, and testing the intervals for overlap with a
 * one-millisecond tolerance. crossing() picks the comparison from the pair's types. Two week-day
 * schedules compare their day windows, and two periods compare their real dates. A mixed pair
 * first folds the period onto the week. A new run-once schedule gives RunOnce and a new schedule
 * of another unknown type gives None; otherwise an existing run-once schedule gives RunOnce.
 */
#include "plan/plan_crossing.h"

#include <cmath>

#include "plan/plan_rules.h"

namespace plan {

namespace {

constexpr double kWeek = 7.0;

bool equalOrLess(double a, double b) {
    return CompareDateTime(a, b) <= 0;
}
bool lessThan(double a, double b) {
    return CompareDateTime(a, b) < 0;
}
bool greaterThan(double a, double b) {
    return CompareDateTime(a, b) > 0;
}

bool liesIn(double v, const Interval& i) {
    return equalOrLess(i.from, v) && equalOrLess(v, i.to);
}

// Adds [from, to] to `out`, continuing past the end of the week at its start.
void addWrapped(std::vector<Interval>& out, double from, double to) {
    // Splitting keeps every interval inside 0 .. 7, so it can meet windows that start at the
    // beginning of the week.
    if (to > kWeek) {
        out.push_back({from, kWeek});
        out.push_back({0.0, to - kWeek});
    } else {
        out.push_back({from, to});
    }
}

// A period laid onto the week (days from Monday 00:00). Empty with `tooLong` set
// when the period is longer than a week and so covers every moment of it.
std::vector<Interval> periodOnWeek(const TPlanRec& p, bool& tooLong) {
    // For example, a Sunday 22:00 start gives 6 + 22/24 ≈ 6.917, and a four-hour period ends at e
    // ≈ 7.083, which addWrapped splits into [6.917, 7] and [0, 0.083].
    const double g = (DayOfWeekFromMonday(p.DTStart) - 1) + timeOfDay(p.DTStart);
    const double e = g + (p.DTStop - p.DTStart);
    // A period longer than a week covers every point of it, so no intervals are built and the
    // caller counts it as overlapping anything. Exactly one week is not too long.
    tooLong = e - g > kWeek;
    std::vector<Interval> out;
    if (!tooLong) {
        addWrapped(out, g, e);
    }
    return out;
}

bool anyOverlap(const std::vector<Interval>& a, const std::vector<Interval>& b) {
    for (const Interval& i : a) {
        for (const Interval& j : b) {
            if (overlaps(i, j)) {
                return true;
            }
        }
    }
    return false;
}

// A week-day schedule against a period.
Crossing weekDaysAgainstPeriod(const TPlanRec& weekDays, const TPlanRec& period) {
    bool tooLong = false;
    const auto periodWeek = periodOnWeek(period, tooLong);
    if (tooLong) {
        return Crossing::Overlap;
    }
    return anyOverlap(dayWindows(weekDays), periodWeek) ? Crossing::Overlap : Crossing::None;
}

}  // namespace

int CompareDateTime(tdt::TDateTime a, tdt::TDateTime b) {
    // One millisecond expressed as a fraction of a day. Differences below it count as equal, so
    // ends that meet still compare equal after double rounding.
    if (std::fabs(a - b) < 1.0 / tdt::kMsPerDay) {
        return 0;
    }
    return a > b ? 1 : -1;
}

int DayOfWeekFromMonday(tdt::TDateTime t) {
    return WeekdayOf(t);
}

bool overlaps(const Interval& a, const Interval& b) {
    // The first two tests catch an end of a lying inside b. The third catches a strictly around b,
    // where both of a's ends lie outside b.
    return liesIn(a.from, b) || liesIn(a.to, b) ||
           (lessThan(a.from, b.from) && greaterThan(a.to, b.to));
}

std::vector<Interval> dayWindows(const TPlanRec& s) {
    std::vector<Interval> out;
    for (int d = 1; d <= 7; ++d) {
        // Bit d - 1 of Days marks week day d, with bit 0 for Monday. A Days of 0 yields no windows
        // and so never overlaps.
        if (s.Days & (1u << (d - 1))) {
            const double start = (d - 1) + timeOfDay(s.DTStart);
            // Only the time-of-day part of DTDuring is used as the window's length, so whole days
            // in it are dropped.
            addWrapped(out, start, start + timeOfDay(s.DTDuring));
        }
    }
    return out;
}

Crossing crossing(const TPlanRec& n, const TPlanRec& x) {
    if (n.PlanType == ptAfterRestart) {
        return Crossing::RunOnce;
    }
    if (n.PlanType != ptWeekDays && n.PlanType != ptPeriod) {
        return Crossing::None;
    }
    switch (x.PlanType) {
        case ptAfterRestart:
            return Crossing::RunOnce;
        case ptWeekDays:
            if (n.PlanType == ptWeekDays) {
                return anyOverlap(dayWindows(n), dayWindows(x)) ? Crossing::Overlap
                                                                : Crossing::None;
            }
            // Here x is the week-day schedule and n is the period, so the arguments are swapped to
            // keep the week-day one first.
            return weekDaysAgainstPeriod(x, n);
        case ptPeriod:
            if (n.PlanType == ptWeekDays) {
                return weekDaysAgainstPeriod(n, x);
            }
            return overlaps({n.DTStart, n.DTStop}, {x.DTStart, x.DTStop}) ? Crossing::Overlap
                                                                          : Crossing::None;
        default:
            return Crossing::None;
    }
}

}  // namespace plan
