#pragma once
// The overlap check of a channel's schedules: schedules of one channel must not
// overlap in time, and a run-once schedule shares its channel with no other
// active schedule.

#include <vector>

#include "records/plan_rec.h"
#include "time/tdatetime.h"

namespace plan {

// -1, 0 or 1: A and B within one millisecond of each other compare equal.
int CompareDateTime(tdt::TDateTime a, tdt::TDateTime b);

// The week day 1 = Monday .. 7 = Sunday.
int DayOfWeekFromMonday(tdt::TDateTime t);

// An interval of time, closed at both ends.
struct Interval {
    double from = 0.0;
    double to = 0.0;
};

// True when the intervals overlap; ends that meet within a millisecond overlap.
bool overlaps(const Interval& a, const Interval& b);

// The day windows of a week-day schedule, in days from Monday 00:00 (0 .. 7): one
// per listed day, from its start for the duration's time of day. A Sunday window
// that runs past the end of the week goes on at the week's start, as the schedule
// does on Monday morning.
std::vector<Interval> dayWindows(const TPlanRec& weekDays);

enum class Crossing { None, RunOnce, Overlap };

// What storing the active schedule `n` next to `x`, an active schedule of the same
// channel, runs into: RunOnce (the run-once conflict, -36), Overlap (-38) or None.
Crossing crossing(const TPlanRec& n, const TPlanRec& x);

}  // namespace plan
