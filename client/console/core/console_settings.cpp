/*
 * Maps the console's INI keys to and from the login, window and report settings structs. Each
 * reader starts from defaults and applies only the keys that are present and parse, so a missing
 * or malformed key leaves the default in place. readReportSettings then passes its result to
 * checkReportSettings, which can put defaults back. Only writeLoginSettings saves the file; the
 * window and report writers only set values, which a later save writes out.
 */
#include "console_settings.h"

#include "login_checks.h"
#include "report_cells.h"
#include "settings/settings_values.h"

LoginSettings readLoginSettings(const IniSettings& s) {
    LoginSettings r;
    r.host = login::kLocalHost;
    r.port = login::kDefaultPort;
    // The host is taken as stored; trimming happens only when writeLoginSettings stores it.
    if (s.contains(QStringLiteral("Last_IP_Server"))) {
        r.host = s.value(QStringLiteral("Last_IP_Server")).toString();
    }
    // An empty result (no key, or not an integer) or a value outside 0..65535 keeps kDefaultPort.
    // For example, 70000 keeps 21234.
    if (const auto port = readIntSetting(s, QStringLiteral("Last_Port"));
        port && *port >= 0 && *port <= 65535) {
        r.port = static_cast<uint16_t>(*port);
    }
    if (s.contains(QStringLiteral("Last_Login"))) {
        r.login = s.value(QStringLiteral("Last_Login")).toString();
        // firstUse follows only whether a Last_Login key exists, not what it holds.
        r.firstUse = false;
    }
    if (s.contains(QStringLiteral("Keep_Pswd"))) {
        r.keepPassword = s.value(QStringLiteral("Keep_Pswd")).toBool();
    }
    // This runs after Last_Login is read, but isServerFirstUse is false whenever Last_Login
    // exists, so a stored login is never replaced by the superuser's.
    if (isServerFirstUse(s)) {
        r.login = superuser::kLogin;
    }
    return r;
}

bool isServerFirstUse(const IniSettings& s) {
    // A missing IsServer key reads as false, so a client-only install never gets the superuser
    // login.
    return !s.contains(QStringLiteral("Last_Login")) &&
           s.value(QStringLiteral("IsServer"), false).toBool();
}

wholefile::Result writeLoginSettings(IniSettings& s, const QString& host, uint16_t port,
                                     const QString& login, bool keepPassword) {
    s.setValue(QStringLiteral("Last_IP_Server"), host.trimmed());
    s.setValue(QStringLiteral("Last_Port"), static_cast<int>(port));
    s.setValue(QStringLiteral("Last_Login"), login.trimmed());
    s.setValue(QStringLiteral("Keep_Pswd"), keepPassword);
    // Only this writer saves, so the caller can report a failed write. The window and report
    // values set earlier go out with this save too.
    return s.save();
}

WindowSettings readWindowSettings(const IniSettings& s) {
    // Each field stays empty when its key is missing or not an integer, so the caller can keep its
    // own geometry for that field.
    return {readIntSetting(s, QStringLiteral("Last_Width")),
            readIntSetting(s, QStringLiteral("Last_Height")),
            readIntSetting(s, QStringLiteral("Last_Top")),
            readIntSetting(s, QStringLiteral("Last_Left"))};
}

void writeWindowSettings(IniSettings& s, int width, int height, int top, int left) {
    s.setValue(QStringLiteral("Last_Width"), width);
    s.setValue(QStringLiteral("Last_Height"), height);
    s.setValue(QStringLiteral("Last_Top"), top);
    s.setValue(QStringLiteral("Last_Left"), left);
}

ReportSettings readReportSettings(const IniSettings& s, const QDateTime& now) {
    ReportSettings r;
    // These defaults cover the start of today up to `now`. They are overwritten below only by
    // stored values that parse.
    r.dateBegin = tdt::fromDate(now.date());
    r.dateEnd = tdt::fromDateTime(now);
    bool ok = false;
    if (s.contains(QStringLiteral("ReportDateBegin"))) {
        const double v = s.value(QStringLiteral("ReportDateBegin")).toDouble(&ok);
        if (ok) {
            r.dateBegin = v;
        }
    }
    if (s.contains(QStringLiteral("ReportDateEnd"))) {
        const double v = s.value(QStringLiteral("ReportDateEnd")).toDouble(&ok);
        if (ok) {
            r.dateEnd = v;
        }
    }
    // Negative values are refused here. Zero passes, and checkReportSettings then resets a zero
    // cell or kind.
    if (const auto v = readIntSetting(s, QStringLiteral("ReportTimeCell")); v && *v >= 0) {
        r.timeCell = *v;
    }
    if (const auto v = readIntSetting(s, QStringLiteral("ReportEventTypes")); v && *v >= 0) {
        r.eventTypes = *v;
    }
    if (s.contains(QStringLiteral("ReportChannelName"))) {
        r.channelName = s.value(QStringLiteral("ReportChannelName")).toString();
    }
    // The check runs after every stored value is applied, because the cell count depends on the
    // period and the cell together.
    checkReportSettings(r, now);
    return r;
}

void checkReportSettings(ReportSettings& r, const QDateTime& now) {
    // The remaining fields come from the struct's initializers: cell 60, kind 1, no channel.
    const ReportSettings defaults{tdt::fromDate(now.date()), tdt::fromDateTime(now)};
    // One kind, as its bit: 1, 2, 4 ... 2048.
    if (r.eventTypes <= 0 || r.eventTypes > 2048 || (r.eventTypes & (r.eventTypes - 1)) != 0) {
        // x & (x - 1) clears the lowest set bit, so it is zero only for a single bit. For example,
        // 512 stays, while 6 gives 6 & 5 = 4 and resets to 1. 4096 fails the upper bound.
        r.eventTypes = defaults.eventTypes;
    }
    // The lambda reads `r` on each call, so each later check sees dates or a cell already reset
    // above.
    const auto period = [&r] { return report::ReportPeriod{r.dateBegin, r.dateEnd, r.timeCell}; };
    // Dates are fixed first so that cellCount below is computed on a valid, forward period.
    if (!tdt::wallClock(r.dateBegin).isValid() || !tdt::wallClock(r.dateEnd).isValid() ||
        r.dateBegin >= r.dateEnd) {
        r.dateBegin = defaults.dateBegin;
        r.dateEnd = defaults.dateEnd;
    }
    // When the cell is too small for the period, only the cell resets to 60 and the dates stay.
    // For example, thirty days in one-minute cells is over the limit.
    if (r.timeCell < 1 || report::cellCount(period()) > report::kMaxCells) {
        r.timeCell = defaults.timeCell;
    }
    // This runs last, with the cell possibly already reset. If even that cell cannot make the
    // period usable, the dates fall back to today up to `now`.
    if (!report::usablePeriod(period())) {
        r.dateBegin = defaults.dateBegin;
        r.dateEnd = defaults.dateEnd;
    }
}

void writeReportSettings(IniSettings& s, const ReportSettings& r) {
    s.setValue(QStringLiteral("ReportDateBegin"), r.dateBegin);
    s.setValue(QStringLiteral("ReportDateEnd"), r.dateEnd);
    s.setValue(QStringLiteral("ReportTimeCell"), r.timeCell);
    s.setValue(QStringLiteral("ReportEventTypes"), r.eventTypes);
    s.setValue(QStringLiteral("ReportChannelName"), r.channelName);
}
