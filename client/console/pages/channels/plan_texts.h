#pragma once
// How the schedule grid writes a schedule: its days, start and stop or duration.

#include <QString>
#include <cstdint>

#include "records/plan_rec.h"

namespace plantexts {

// The set days of a week-day mask (bit 0 Monday .. bit 6 Sunday) in week order,
// joined by "-": "ПН-СР-ПТ"; empty when no day is set.
QString daysText(uint8_t days);
// "Запуск": the days, "Период", "После перезагрузки", or empty for an unknown kind.
QString launchText(const TPlanRec& plan);
// "Старт": the time of day of a week-day schedule, the date and time of a period.
QString startText(const TPlanRec& plan);
// "Стоп/Длительность": the duration of a week-day schedule as a time, the end of a period.
QString stopText(const TPlanRec& plan);

// A time of day without seconds ("9:05").
QString timeText(tdt::TDateTime value);
// A date, followed by its time without seconds unless it is midnight.
QString dateTimeText(tdt::TDateTime value);

}  // namespace plantexts
