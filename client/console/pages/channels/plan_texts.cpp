/*
 * Turns a schedule record into the texts of the grid's launch, start and stop columns, choosing by
 * PlanType. Week-day schedules show a list of days and times of day, periods show dates with times
 * that are left out at midnight, and other kinds show a fixed word or nothing. Every time is
 * printed without its seconds by cutting them off the long time format.
 */
#include "plan_texts.h"

#include <QStringList>

namespace plantexts {

namespace {

// The long time format without its last three characters (the seconds).
QString withoutSeconds(tdt::TDateTime value) {
    QString s = tdt::longTimeText(value);
    s.chop(3);
    return s;
}

}  // namespace

QString daysText(uint8_t days) {
    static const char* const kNames[] = {"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
    QStringList set;
    for (int bit = 0; bit < 7; ++bit) {
        // Each set bit adds its day name in bit order, so 0x41 (bits 0 and 6) gives "ПН-ВС"; bits
        // above 6 are never looked at.
        if (days & (1u << bit)) {
            set << QString::fromUtf8(kNames[bit]);
        }
    }
    return set.join(QLatin1Char('-'));
}

QString launchText(const TPlanRec& plan) {
    switch (plan.PlanType) {
        case ptWeekDays:
            return daysText(plan.Days);
        case ptPeriod:
            return QStringLiteral("Период");
        case ptAfterRestart:
            return QStringLiteral("После перезагрузки");
        default:
            return {};
    }
}

QString startText(const TPlanRec& plan) {
    switch (plan.PlanType) {
        case ptWeekDays:
            return timeText(plan.DTStart);
        case ptPeriod:
            return dateTimeText(plan.DTStart);
        default:
            return {};
    }
}

QString stopText(const TPlanRec& plan) {
    switch (plan.PlanType) {
        case ptWeekDays:
            // DTDuring holds a length as a fraction of a day and is printed like a time of day:
            // 1.5/24 shows as "1:30".
            return timeText(plan.DTDuring);
        case ptPeriod:
            return dateTimeText(plan.DTStop);
        default:
            return {};
    }
}

QString timeText(tdt::TDateTime value) {
    return withoutSeconds(value);
}

QString dateTimeText(tdt::TDateTime value) {
    const tdt::WallClock w = tdt::wallClock(value);
    // A value with no valid wall-clock reading gives an empty text instead of a date.
    if (!w.isValid()) {
        return {};
    }
    QString s = tdt::shortDateText(value);
    // A period edge at exactly midnight shows only its date, as in "03.03.2026".
    if (w.time != QTime(0, 0)) {
        s += QLatin1Char(' ') + withoutSeconds(value);
    }
    return s;
}

}  // namespace plantexts
