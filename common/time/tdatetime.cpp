#include "time/tdatetime.h"

#include <cmath>

namespace tdt {

namespace {

constexpr qint64 kDayMs = 86400000;

// The local clock's offset from UTC at a moment, in milliseconds. Every moment has one.
qint64 offsetAt(qint64 utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc() * qint64(1000);
}

// The moment the local clock reads `reading` (milliseconds of the reading as if it were UTC).
qint64 momentOf(qint64 reading) {
    // A change of the clock moves it by less than a day: the offsets a day before and a day
    // after are those on either side of any change near the reading.
    const qint64 before = offsetAt(reading - kDayMs);
    const qint64 after = offsetAt(reading + kDayMs);
    // Under the earlier offset the reading comes first: of two it is the first.
    for (qint64 offset : {before, after}) {
        if (offsetAt(reading - offset) == offset) {
            return reading - offset;
        }
    }
    // The clock skips the reading: the change lies between the two candidates; the first
    // moment after the gap is the first that no longer has the earlier offset.
    qint64 low = reading - after;  // still before the change
    qint64 high = reading - before;
    if (high <= low) {
        return high;  // two changes within a day; no zone does that, any nearby moment will do
    }
    while (high - low > 1) {
        const qint64 mid = low + (high - low) / 2;
        (offsetAt(mid) == before ? low : high) = mid;
    }
    return high;
}

}  // namespace

QDate epoch() {
    return QDate(1899, 12, 30);
}

WallClock wallClock(TDateTime value) {
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0) {
        return {};
    }
    double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    if (ms >= kDayMs) {
        ms -= kDayMs;
        whole += value >= 0 ? 1 : -1;
    }
    return {epoch().addDays(static_cast<qint64>(whole)),
            QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

TDateTime fromWallClock(const QDate& date, const QTime& time) {
    const double days = static_cast<double>(epoch().daysTo(date));
    const double ms = static_cast<double>(time.msecsSinceStartOfDay());
    // Before the epoch the fraction still counts forward from midnight, as the original type
    // stores it: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
}

TDateTime fromDateTime(const QDateTime& t) {
    // A local time keeps its own fields, even one that Qt calls invalid.
    const QDateTime local = t.toLocalTime();
    return fromWallClock(local.date(), local.time());
}

QDateTime toDateTime(TDateTime value) {
    const WallClock w = wallClock(value);
    if (!w.isValid()) {
        return {};
    }
    const qint64 reading = QDateTime(w.date, w.time, Qt::UTC).toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(momentOf(reading), Qt::LocalTime);
}

QDateTime wallClockInUtc(TDateTime value) {
    const WallClock w = wallClock(value);
    return w.isValid() ? QDateTime(w.date, w.time, Qt::UTC) : QDateTime();
}

qint64 readingMs(TDateTime value) {
    const QDateTime t = wallClockInUtc(value);
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

TDateTime fromReadingMs(qint64 ms) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return fromWallClock(t.date(), t.time());
}

QString shortDate(const QDateTime& t) {
    return t.toString(QStringLiteral("dd.MM.yyyy"));
}
QString longTime(const QDateTime& t) {
    return t.toString(QStringLiteral("H:mm:ss"));
}
QString dateTime(const QDateTime& t) {
    return shortDate(t) + QLatin1Char(' ') + longTime(t);
}

QString shortDateText(TDateTime value) {
    const WallClock w = wallClock(value);
    return w.isValid() ? w.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
QString longTimeText(TDateTime value) {
    const WallClock w = wallClock(value);
    return w.isValid() ? w.time.toString(QStringLiteral("H:mm:ss")) : QString();
}
QString dateTimeText(TDateTime value) {
    const WallClock w = wallClock(value);
    if (!w.isValid()) {
        return {};
    }
    return w.date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           w.time.toString(QStringLiteral("H:mm:ss"));
}

}  // namespace tdt
