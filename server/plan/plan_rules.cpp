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
bool notLess(std::optional<uint32_t> a, std::optional<uint32_t> b) {
    return a && b && *a >= *b;
}
bool less(std::optional<uint32_t> a, std::optional<uint32_t> b) {
    return a && b && *a < *b;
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

tdt::TDateTime plannedStart(const TPlanRec& s, tdt::TDateTime now) {
    return std::trunc(now) + timeOfDay(s.DTStart);
}

PlanAction decide(const TPlanRec& s, bool running, tdt::TDateTime wasStart, tdt::TDateTime now,
                  bool firstScan) {
    if (!s.IsOn) {
        return PlanAction::None;
    }
    switch (s.PlanType) {
        case ptWeekDays:
            if (running) {
                return weekDayRunOf(s, wasStart) &&
                               notLess(MinuteOf(now), MinuteOf(wasStart + s.DTDuring))
                           ? PlanAction::Stop
                           : PlanAction::None;
            } else {
                // Minutes counted from Monday 00:00 of the current week: a start from
                // the start time up to the end of the window or of the day.
                const int weekday = WeekdayOf(now);
                if (!hasDay(s.Days, weekday)) {
                    return PlanAction::None;
                }
                const double k = weekday - 1;
                const double t = k + timeOfDay(s.DTStart);
                const double e = t + timeOfDay(s.DTDuring);
                const auto v = MinuteOf(k + timeOfDay(now));
                return notLess(v, MinuteOf(t)) && less(v, MinuteOf(e)) ? PlanAction::Start
                                                                       : PlanAction::None;
            }
        case ptPeriod:
            if (running) {
                // In the stop minute itself any run is stopped; past it, only the
                // run this period started.
                if (MinuteOf(now) && MinuteOf(now) == MinuteOf(s.DTStop)) {
                    return PlanAction::Stop;
                }
                return periodRunOf(s, wasStart) && notLess(MinuteOf(now), MinuteOf(s.DTStop))
                           ? PlanAction::Stop
                           : PlanAction::None;
            }
            return notLess(MinuteOf(now), MinuteOf(s.DTStart)) &&
                           less(MinuteOf(now), MinuteOf(s.DTStop))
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
