#pragma once
// The schedule rules: whether a schedule asks for its channel's program to be
// started or stopped at a given moment. Pure functions of the time and the
// schedule row, so a simulated week can be walked through without a thread.
//
// A schedule's times are readings of the local clock; they are compared with the moment of the
// scan by the moments they mean (tdatetime.h): a start or stop in the hour the clock skips when
// summer time begins happens at the first moment after the gap, one in the hour it shows twice
// when summer time ends happens the first time round, and a duration is real time, so a run
// keeps its length across either change and a window ends once.

#include <QDateTime>
#include <cstdint>
#include <optional>

#include "records/plan_rec.h"
#include "time/tdatetime.h"

namespace plan {

// The time of day of `t` (its fraction).
double timeOfDay(tdt::TDateTime t);

// The week day of `t`: 1 = Monday .. 7 = Sunday.
int WeekdayOf(tdt::TDateTime t);

// Whole minutes since the start of day 0 (seconds and milliseconds dropped, after
// rounding to the millisecond). Empty for a value outside 0 .. 2^32 - 1 minutes,
// which no rule can compare.
std::optional<uint32_t> MinuteOf(tdt::TDateTime t);

// The planned start a start request carries: today's date plus the time of day of
// the schedule's start, as a reading (`today` is the clock's reading now).
tdt::TDateTime plannedStart(const TPlanRec& s, tdt::TDateTime today);

enum class PlanAction { None, Start, Stop };

// What schedule `s` asks for at `now` for a channel that runs a program started by
// schedule for `wasStart` (running) or is idle. `firstScan` is true only during the
// schedule thread's first scan after the service started.
//
// A stop is asked for when the time is at or past the stop time of the run that
// this schedule started, so a stop minute missed by a busy machine or a jump of
// the clock still ends the program; a run that another schedule started is left
// alone.
PlanAction decide(const TPlanRec& s, bool running, tdt::TDateTime wasStart, const QDateTime& now,
                  bool firstScan);

// The duration a week-day schedule can run with: at least one whole minute and
// less than a day (the start rule uses only the time of day of the duration).
bool usableDuration(tdt::TDateTime during);

}  // namespace plan
