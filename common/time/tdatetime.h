#pragma once
// TDateTime: a double counting days since 1899-12-30 00:00 local time; the
// fraction is the time of day.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tdt {

using TDateTime = double;

constexpr double kMsPerDay = 86400000.0;

QDate epoch();  // 1899-12-30

TDateTime fromDateTime(const QDateTime& local);
QDateTime toDateTime(TDateTime value);

inline TDateTime fromDate(const QDate& d) {
    return static_cast<double>(epoch().daysTo(d));
}

// Fixed Russian formats in place of the system's: "dd.MM.yyyy" and "H:mm:ss".
QString shortDate(const QDateTime& t);
QString longTime(const QDateTime& t);
QString dateTime(const QDateTime& t);  // short date, a blank, long time
// The same for a value, read from its days and fraction with no time-zone
// look-up (fast enough for grids and exports of many rows); empty beyond the calendar.
QString dateTimeText(TDateTime value);

}  // namespace tdt
