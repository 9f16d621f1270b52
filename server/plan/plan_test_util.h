#pragma once
// Moments of one test week for the schedule tests: Monday 5 January 2026 is day 0. And walks
// through time in which the service serves every request of the schedules at once.

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <functional>
#include <vector>

#include "plan/plan_rules.h"
#include "plan/plan_tables.h"
#include "records/plan_rec.h"
#include "time/tdatetime.h"

namespace plantest {

inline tdt::TDateTime at(int day, int hour, int minute, int second = 0) {
    return tdt::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(day), QTime(0, 0))
                                 .addSecs(hour * 3600 + minute * 60 + second));
}

// The moment of at().
inline QDateTime when(int day, int hour, int minute, int second = 0) {
    return tdt::toDateTime(at(day, hour, minute, second));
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

// "Mon 09:00": the week day and the time the local clock reads at `t`; with `offset`, also the
// clock's offset from UTC in hours ("Sun 03:00 +2").
inline QString moment(const QDateTime& t, bool offset = false) {
    static const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const tdt::TDateTime reading = tdt::fromDateTime(t);
    QString s = QStringLiteral("%1 %2").arg(QLatin1String(kDayNames[plan::WeekdayOf(reading) - 1]),
                                            t.toLocalTime().toString(QStringLiteral("HH:mm")));
    if (offset) {
        s += QString::asprintf(" %+d", t.offsetFromUtc() / 3600);
    }
    return s;
}

// Scans every `stepSeconds` of real time from the moment `from` means to the one `to` means,
// over one channel (code 1), and serves each request at once as the service would: a start
// runs the channel unless `startFails` says otherwise, a stop makes it idle with no planned
// start. Returns "start Mon 09:00" / "stop Mon 11:00" lines (with the offsets, see moment()).
inline QStringList walk(std::vector<TPlanRec> plans, tdt::TDateTime from, tdt::TDateTime to,
                        int stepSeconds = 60,
                        const std::function<bool(tdt::TDateTime)>& startFails = {},
                        bool offsets = false) {
    PlanTables t;
    t.Plans = std::move(plans);
    t.PlanChannels.push_back({1, false, QStringLiteral("ch1"), 0});
    QStringList out;
    const QDateTime last = tdt::toDateTime(to);
    for (QDateTime now = tdt::toDateTime(from); now <= last; now = now.addSecs(stepSeconds)) {
        for (const PlanRequest& rq : t.scan(now, {})) {
            TPlanChannel& c = *t.channel(rq.ChannelID);
            if (rq.kind == PlanRequest::Kind::Start) {
                if (startFails && startFails(tdt::fromDateTime(now))) {
                    out << QStringLiteral("failed ") + moment(now, offsets);
                    continue;
                }
                c.Running = true;
                out << QStringLiteral("start ") + moment(now, offsets);
            } else {
                c.Running = false;
                c.WasStart = 0;
                out << QStringLiteral("stop ") + moment(now, offsets);
            }
        }
    }
    return out;
}

}  // namespace plantest
