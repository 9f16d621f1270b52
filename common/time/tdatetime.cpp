#include "time/tdatetime.h"

#include <cmath>

namespace tdt {

QDate epoch() {
    return QDate(1899, 12, 30);
}

TDateTime fromDateTime(const QDateTime& local) {
    const QDateTime l = local.toLocalTime();
    const double days = static_cast<double>(epoch().daysTo(l.date()));
    const double ms = static_cast<double>(l.time().msecsSinceStartOfDay());
    // Before the epoch the fraction still counts forward from midnight, as the
    // original type stores it: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
}

namespace {
// The calendar date and the time of day of a value; false beyond years 1..9999
// (values from the wire may be anything).
bool split(TDateTime value, QDate& date, QTime& time) {
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0) {
        return false;
    }
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        whole += value >= 0 ? 1 : -1;
    }
    date = epoch().addDays(static_cast<qint64>(whole));
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return true;
}
}  // namespace

QDateTime toDateTime(TDateTime value) {
    QDate d;
    QTime t;
    return split(value, d, t) ? QDateTime(d, t) : QDateTime();
}

QString dateTimeText(TDateTime value) {
    QDate d;
    QTime t;
    if (!split(value, d, t)) {
        return {};
    }
    return d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           t.toString(QStringLiteral("H:mm:ss"));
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

}  // namespace tdt
