#pragma once
// Runs tests in a time zone of their choosing: TZ names the zone, and the C library reads it
// again, while the scope lives; then TZ is put back as it was. Create the scope before any
// thread that reads local time starts, and let it go after they have ended.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
        : wasSet_(qEnvironmentVariableIsSet("TZ")), was_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TimeZoneScope() {
        if (wasSet_) {
            qputenv("TZ", was_);
        } else {
            qunsetenv("TZ");
        }
        ::tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool wasSet_;
    QByteArray was_;
};
