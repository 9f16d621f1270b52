#pragma once
// TDateTime: a double counting days since 1899-12-30 00:00 local time; the fraction is the time
// of day. A value is a reading of the local wall clock, kept as it was given: every reading of
// years 1..9999 has a date and a time of day, also one that the clock skips when summer time
// begins or shows twice when it ends. Every conversion between a value and a QDateTime (a
// moment) is made here.
//
// The moment a reading means:
// - a reading the clock skips (02:30 on the day summer time begins in Europe/Berlin, midnight on
//   the day it begins in America/Santiago) means the first moment after the gap: 02:30 means
//   03:00 summer time, as does every reading of that hour;
// - a reading the clock shows twice (02:30 on the day summer time ends) means the first of the
//   two, the one in summer time.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tdt {

using TDateTime = double;

constexpr double kMsPerDay = 86400000.0;

QDate epoch();  // 1899-12-30

// The date and the time of day of a reading, to the millisecond, with no time-zone look-up.
struct WallClock {
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid() && time.isValid(); }
};
// Invalid beyond the calendar (values from the wire may be anything).
WallClock wallClock(TDateTime value);
TDateTime fromWallClock(const QDate& date, const QTime& time);

inline TDateTime fromDate(const QDate& d) {
    return static_cast<double>(epoch().daysTo(d));
}

// What the local clock reads at moment `t`. A local QDateTime gives its own date and time, also
// one that Qt finds missing from the clock and calls invalid.
TDateTime fromDateTime(const QDateTime& t);
// The moment a reading means, in local time (see above); invalid only beyond the calendar.
QDateTime toDateTime(TDateTime value);
// The reading as a QDateTime in UTC, where every reading exists, for an interface that takes a
// date and a time of day as they are (a database driver's timestamp); no moment is meant.
QDateTime wallClockInUtc(TDateTime value);

// A reading as milliseconds since 1970-01-01 00:00 read on the same clock, with no time-zone
// look-up: a scale of readings on which every day has 24 hours (a chart's time axis). 0 beyond
// the calendar.
qint64 readingMs(TDateTime value);
TDateTime fromReadingMs(qint64 ms);

// Fixed Russian formats in place of the system's: "dd.MM.yyyy" and "H:mm:ss".
QString shortDate(const QDateTime& t);
QString longTime(const QDateTime& t);
QString dateTime(const QDateTime& t);  // short date, a blank, long time
// The same for a reading, from its date and time of day (fast enough for grids and exports of
// many rows); empty beyond the calendar.
QString shortDateText(TDateTime value);
QString longTimeText(TDateTime value);
QString dateTimeText(TDateTime value);

}  // namespace tdt
