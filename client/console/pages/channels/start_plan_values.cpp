/*
 * Converts between a stored schedule record and the dialog's control values, and checks those
 * values before "ОК". Loading reads the record's times through the wall clock. Storing writes
 * times as whole-minute fractions of a day. The check measures lengths in rounded minutes from
 * unrounded times, so 2:31 passes the check but is stored as 2 minutes.
 */
#include "start_plan_values.h"

#include <cmath>

namespace startplan {

namespace {

constexpr int64_t kMsPerMinute = 60000;
constexpr int kMinutesPerDay = 1440;

QTime timeOf(tdt::TDateTime value) {
    const tdt::WallClock w = tdt::wallClock(value);
    // An invalid wall clock shows midnight, so the time edits always get a value.
    return w.isValid() ? w.time : QTime(0, 0);
}

QDate dateOr(tdt::TDateTime value, const QDate& today) {
    const tdt::WallClock w = tdt::wallClock(value);
    // Only the whole-day part decides. A pure time such as 0.5, the noon start of a week-day
    // schedule, has trunc 0 and shows `today`, as a stored 0 does.
    return std::trunc(value) != 0 && w.isValid() ? w.date : today;
}

// The start or stop of a period: the date, plus the minutes of its time when checked.
tdt::TDateTime periodPoint(const QDate& date, bool timeChecked, const QTime& time) {
    return tdt::fromDate(date) + (timeChecked ? minuteFraction(time) : 0.0);
}

// The same point in milliseconds from the date's epoch, with the time unrounded.
int64_t periodMs(const QDate& date, bool timeChecked, const QTime& time) {
    // Only check uses this, so a period's length is measured before store drops its seconds. For
    // example, 10:00 to 10:03 on one day gives 180000 ms.
    return tdt::epoch().daysTo(date) * 86400000LL + (timeChecked ? time.msecsSinceStartOfDay() : 0);
}

int64_t roundedMinutes(int64_t ms) {
    // Rounds to the nearest minute: 151000 ms gives 3 and 149000 ms gives 2. A period that ends
    // before its start gives a negative count.
    return std::llround(static_cast<double>(ms) / kMsPerMinute);
}

const QString kTooShort = QStringLiteral("Длительность должна быть больше 2 минут.");

}  // namespace

tdt::TDateTime minuteFraction(const QTime& t) {
    // Seconds are rounded first, then integer division drops the leftover seconds. 10:00:59.600
    // gives 36060 s and 601 minutes; 23:59:59.999 gives 1440 minutes, a whole day of 1.0.
    const int64_t seconds = std::llround(t.msecsSinceStartOfDay() / 1000.0);
    return static_cast<double>(seconds / 60) / kMinutesPerDay;
}

StartPlanValues load(const TPlanRec& plan, const std::vector<TPrgRec>& programs,
                     const QDate& today) {
    StartPlanValues v;
    v.kind = plan.PlanType;
    v.isOn = plan.IsOn;
    // Takes the first program whose code matches; with none, program stays -1.
    for (size_t i = 0; i < programs.size(); ++i) {
        if (programs[i].code == plan.PrgID) {
            v.program = static_cast<int>(i);
            break;
        }
    }
    v.days = plan.Days & 0x7F;
    v.timeStart = timeOf(plan.DTStart);
    v.timeDurat = timeOf(plan.DTDuring);
    v.dateBegin = dateOr(plan.DTStart, today);
    v.dateEnd = dateOr(plan.DTStop, today);
    v.timeBegin = timeOf(plan.DTStart);
    // Start and begin both come from DTStart. A time exactly at midnight loads unchecked.
    v.timeBeginChecked = v.timeBegin != QTime(0, 0);
    v.timeEnd = timeOf(plan.DTStop);
    v.timeEndChecked = v.timeEnd != QTime(0, 0);
    return v;
}

void store(const StartPlanValues& v, const std::vector<TPrgRec>& programs, TPlanRec& plan) {
    // Any kind other than week days or period is written as after-restart.
    switch (v.kind) {
        case ptWeekDays:
            plan.PlanType = ptWeekDays;
            plan.Days = v.days & 0x7F;
            plan.DTStart = minuteFraction(v.timeStart);
            plan.DTDuring = minuteFraction(v.timeDurat);
            break;
        case ptPeriod:
            plan.PlanType = ptPeriod;
            plan.Days = 0;
            plan.DTStart = periodPoint(v.dateBegin, v.timeBeginChecked, v.timeBegin);
            plan.DTStop = periodPoint(v.dateEnd, v.timeEndChecked, v.timeEnd);
            break;
        default:
            plan.PlanType = ptAfterRestart;
            plan.Days = 0;
            plan.DTStart = plan.DTStop = plan.DTDuring = 0.0;
            break;
    }
    plan.IsOn = v.isOn;
    // The first program of that name, as the list shows names only.
    if (v.program >= 0 && v.program < static_cast<int>(programs.size())) {
        const QString& name = programs[static_cast<size_t>(v.program)].name;
        for (const TPrgRec& p : programs) {
            if (p.name == name) {
                plan.PrgID = p.code;
                break;
            }
        }
    }
}

std::optional<PlanCheckMessage> check(const StartPlanValues& v) {
    if (v.program < 0) {
        return PlanCheckMessage{QStringLiteral("Выберите программу!"), MsgType::Warning};
    }
    // The program test comes first, so a missing program gives the warning even when other values
    // would also be refused. After-restart has no further checks.
    if (v.kind == ptWeekDays) {
        if ((v.days & 0x7F) == 0) {
            return PlanCheckMessage{QStringLiteral("Не задан день недели."), MsgType::Error};
        }
        if (roundedMinutes(v.timeDurat.msecsSinceStartOfDay()) <= 2) {
            return PlanCheckMessage{kTooShort, MsgType::Error};
        }
    }
    if (v.kind == ptPeriod) {
        const int64_t ms = periodMs(v.dateEnd, v.timeEndChecked, v.timeEnd) -
                           periodMs(v.dateBegin, v.timeBeginChecked, v.timeBegin);
        if (roundedMinutes(ms) <= 2) {
            return PlanCheckMessage{kTooShort, MsgType::Error};
        }
    }
    return std::nullopt;
}

}  // namespace startplan
