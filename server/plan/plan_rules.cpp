#include "plan/plan_rules.h"

#include <cmath>
#include <limits>

namespace plan {

namespace {

constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMinutesPerDay = 1440;

bool hasDay(uint8_t days, int weekday) {
    return weekday >= 1 && weekday <= 7 && (days & (1u << (weekday - 1))) != 0;
}

// Comparisons of minute numbers; false when either could not be computed.
template <typename T>
bool notLess(std::optional<T> a, std::optional<T> b) {
    return a && b && *a >= *b;
}
template <typename T>
bool less(std::optional<T> a, std::optional<T> b) {
    return a && b && *a < *b;
}

// Whole minutes since the Unix epoch of a real moment, so that the minutes of the hour the
// clock shows twice are told apart and a duration counts real time.
using RealMinute = std::optional<int64_t>;

int64_t minuteOfMs(int64_t ms) {
    return ms >= 0 ? ms / kMsPerMinute : -((-ms + kMsPerMinute - 1) / kMsPerMinute);
}

RealMinute realMinute(const QDateTime& moment) {
    return moment.isValid() ? RealMinute(minuteOfMs(moment.toMSecsSinceEpoch())) : std::nullopt;
}

// The real minute `later` days of real time after the moment that `reading` means; empty
// for a reading no rule can compare (see MinuteOf) or a length that is none.
RealMinute realMinute(tdt::TDateTime reading, double later = 0) {
    constexpr double kLongestDays = 3650000;  // far beyond any schedule, within int64 ms
    if (!MinuteOf(reading) || !std::isfinite(later) || std::fabs(later) > kLongestDays) {
        return std::nullopt;
    }
    const QDateTime moment = tdt::toDateTime(reading);
    if (!moment.isValid()) {
        return std::nullopt;
    }
    return minuteOfMs(moment.toMSecsSinceEpoch() + std::llround(later * tdt::kMsPerDay));
}

// True when the week-day schedule `s` started the run planned for `w`: the run's
// week day is one of its days and its start lies in the schedule's window of that day.
bool weekDayRunOf(const TPlanRec& s, tdt::TDateTime w) {
    const auto startMinute = MinuteOf(timeOfDay(w));
    return hasDay(s.Days, WeekdayOf(w)) && notLess(startMinute, MinuteOf(timeOfDay(s.DTStart))) &&
           less(startMinute, MinuteOf(timeOfDay(s.DTStart) + timeOfDay(s.DTDuring)));
}

// True when the period schedule `s` started the run planned for `w`: a start
// request of a period carries a date inside the period and the period's start
// time (or, after the start was changed, a time inside the period).
bool periodRunOf(const TPlanRec& s, tdt::TDateTime w) {
    const double day = std::floor(w);
    if (day < std::floor(s.DTStart) || day > std::floor(s.DTStop)) {
        return false;
    }
    const auto startMinute = MinuteOf(w);
    return (startMinute && MinuteOf(timeOfDay(w)) == MinuteOf(timeOfDay(s.DTStart))) ||
           (notLess(startMinute, MinuteOf(s.DTStart)) && notLess(MinuteOf(s.DTStop), startMinute));
}

}  // namespace

double timeOfDay(tdt::TDateTime t) {
    return t - std::trunc(t);
}

int WeekdayOf(tdt::TDateTime t) {
    // Day 0, 30 December 1899, was a Saturday.
    const int64_t day = static_cast<int64_t>(std::floor(t));
    return static_cast<int>(((day + 5) % 7 + 7) % 7) + 1;
}

std::optional<uint32_t> MinuteOf(tdt::TDateTime t) {
    if (!std::isfinite(t) || t < 0) {
        return std::nullopt;
    }
    const double ms = std::round(t * tdt::kMsPerDay);
    const double minutes = std::floor(ms / kMsPerMinute);
    if (minutes > static_cast<double>(std::numeric_limits<uint32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(minutes);
}

tdt::TDateTime plannedStart(const TPlanRec& s, tdt::TDateTime today) {
    return std::trunc(today) + timeOfDay(s.DTStart);
}

PlanAction decide(const TPlanRec& s, bool running, tdt::TDateTime wasStart, const QDateTime& now,
                  bool firstScan) {
    if (!s.IsOn) {
        return PlanAction::None;
    }
    const RealMinute minute = realMinute(now);
    switch (s.PlanType) {
        case ptWeekDays:
            if (running) {
                return weekDayRunOf(s, wasStart) &&
                               notLess(minute, realMinute(wasStart, s.DTDuring))
                           ? PlanAction::Stop
                           : PlanAction::None;
            } else {
                // Today's window: a start from the start time up to the end of the window or
                // of the day (a later reading of today has a later start).
                const tdt::TDateTime today = tdt::fromDateTime(now);
                if (!hasDay(s.Days, WeekdayOf(today))) {
                    return PlanAction::None;
                }
                const tdt::TDateTime start = plannedStart(s, today);
                return notLess(minute, realMinute(start)) &&
                               less(minute, realMinute(start, timeOfDay(s.DTDuring)))
                           ? PlanAction::Start
                           : PlanAction::None;
            }
        case ptPeriod:
            if (running) {
                // In the stop minute itself any run is stopped; past it, only the
                // run this period started.
                const RealMinute stop = realMinute(s.DTStop);
                if (minute && minute == stop) {
                    return PlanAction::Stop;
                }
                return periodRunOf(s, wasStart) && notLess(minute, stop) ? PlanAction::Stop
                                                                         : PlanAction::None;
            }
            return notLess(minute, realMinute(s.DTStart)) && less(minute, realMinute(s.DTStop))
                       ? PlanAction::Start
                       : PlanAction::None;
        case ptAfterRestart:
            return !running && firstScan ? PlanAction::Start : PlanAction::None;
        default:
            return PlanAction::None;
    }
}

bool usableDuration(tdt::TDateTime during) {
    const auto minutes = MinuteOf(during);
    return minutes && *minutes >= 1 && *minutes < kMinutesPerDay;
}

}  // namespace plan
