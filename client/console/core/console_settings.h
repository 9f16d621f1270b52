#pragma once
// The console's stored settings (an INI file in the user's configuration folder, see
// IniSettings): the last connection and login, the window's place and the report's choices.
// A remembered password is never kept here; see PasswordStore.

#include <QString>
#include <cstdint>
#include <optional>

#include "files/whole_file.h"
#include "settings/ini_settings.h"
#include "time/tdatetime.h"

struct LoginSettings {
    QString host;               // Last_IP_Server
    uint16_t port = 0;          // Last_Port
    QString login;              // Last_Login
    bool keepPassword = false;  // Keep_Pswd; off until the user ticks it
    bool firstUse = true;       // no Last_Login stored yet
};

// Reads the login values; on a first use with IsServer true the built-in
// superuser's login is filled in (its default password comes from the caller).
LoginSettings readLoginSettings(const IniSettings& s);
// True on a first use when IsServer says the service runs on this computer.
bool isServerFirstUse(const IniSettings& s);
// Set and saved after each successful login; the result of the save.
wholefile::Result writeLoginSettings(IniSettings& s, const QString& host, uint16_t port,
                                     const QString& login, bool keepPassword);

struct WindowSettings {
    std::optional<int> width, height, top, left;
};
WindowSettings readWindowSettings(const IniSettings& s);
// Set for the next save.
void writeWindowSettings(IniSettings& s, int width, int height, int top, int left);

struct ReportSettings {
    tdt::TDateTime dateBegin = 0;
    tdt::TDateTime dateEnd = 0;
    int timeCell = 60;
    int eventTypes = 1;
    QString channelName;
};
// Defaults (today 00:00 up to `now`, 60 minutes, kind 1, no channel) with the
// stored values applied over them, then checked.
ReportSettings readReportSettings(const IniSettings& s, const QDateTime& now);
// Puts back the defaults for values a report cannot use: a kind that is not
// exactly one of the twelve bits; a period that is not a date range forward
// in time; a cell under one minute or one that cuts the period into more cells
// than a report may have (and then the period, if still too long).
void checkReportSettings(ReportSettings& r, const QDateTime& now);
// Set for the next save.
void writeReportSettings(IniSettings& s, const ReportSettings& r);

namespace superuser {
inline const QString kLogin = QStringLiteral("TULPO");
inline const QString kDefaultPassword = QStringLiteral("tulpo");
}  // namespace superuser
