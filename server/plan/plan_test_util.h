#pragma once
// Moments of one test week for the schedule tests: Monday 5 January 2026 is day 0.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "records/plan_rec.h"
#include "time/tdatetime.h"

namespace plantest {

inline tdt::TDateTime at(int day, int hour, int minute, int second = 0) {
    return tdt::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(day), QTime(0, 0))
                                 .addSecs(hour * 3600 + minute * 60 + second));
}

// A time of day or a duration as a fraction of a day.
inline double hm(int hour, int minute) {
    return (hour * 60 + minute) / 1440.0;
}

// Week-day bits: "Mon" .. "Sun" as 1 .. 7.
inline uint8_t day(int weekday) {
    return static_cast<uint8_t>(1u << (weekday - 1));
}

inline TPlanRec weekDays(uint8_t days, double start, double during, int32_t channel = 1) {
    TPlanRec s;
    s.ID = 1;
    s.IsOn = true;
    s.ChannelID = channel;
    s.PrgID = 7;
    s.PlanType = ptWeekDays;
    s.Days = days;
    s.DTStart = start;
    s.DTDuring = during;
    return s;
}

inline TPlanRec period(tdt::TDateTime from, tdt::TDateTime to, int32_t channel = 1) {
    TPlanRec s;
    s.ID = 2;
    s.IsOn = true;
    s.ChannelID = channel;
    s.PrgID = 7;
    s.PlanType = ptPeriod;
    s.DTStart = from;
    s.DTStop = to;
    return s;
}

inline TPlanRec afterRestart(int32_t channel = 1) {
    TPlanRec s;
    s.ID = 3;
    s.IsOn = true;
    s.ChannelID = channel;
    s.PrgID = 7;
    s.PlanType = ptAfterRestart;
    return s;
}

}  // namespace plantest
