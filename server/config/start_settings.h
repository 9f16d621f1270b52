#pragma once
// The settings the service reads at start-up, each checked before anything in the service
// folder changes: the two it needs, and every other one that is there, against the limits
// the console's settings page keeps to. A value that is missing and not needed takes its
// default; the MS SQL Server values that are missing are left to the connection step,
// which falls back to the local tables without them.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "config/settings_text.h"
#include "settings/service_limits.h"

class ServiceConfig;

namespace startsettings {

// The limits of the settings page.
using servicelimits::kHighestPort;
using servicelimits::kLowestPort;
using servicelimits::kMaxFlashTime;
using servicelimits::kMinFlashTime;
inline constexpr int kDefaultFlashTime = 100;
inline constexpr int kMaxConnectTimeoutMs = servicelimits::kMaxConnectTimeoutSeconds * 1000;

struct Values {
    bool msSql = false;
    int port = 0;
    bool phoneHandsetOn = false;
    int flashTime = kDefaultFlashTime;
};

// The password of the built-in login TULPO for a new database: a text of at most
// kSuperuserPasswordChars characters, not blank ("tulpo" when the value is not there).
inline const QString kSuperuserPasswordName = QStringLiteral("TULPO_Password");
inline constexpr int kSuperuserPasswordChars = 20;  // what the login's password field holds

// One value, or the file itself (an empty name), that stops the start-up.
struct Fault {
    QString name;
    bool missing = false;  // not there at all
    QString problem;       // for the operator, after the value's name
    QString problemRu;     // for the service log, after the value's name

    // The line on standard error; `file` is the settings file.
    QString operatorLine(const QString& file) const;
    // The service log's message: the original's for a missing value.
    QString logMessage() const;
};

// The name of every value the service reads.
const QStringList& settingNames();

// A line of the settings file the service reads nothing from (a misspelt name, a name with
// a character that is no plain one, a value under another section, a value whose name a later
// line gives again): said at start, which goes on without it.
struct IgnoredLine : settingsfile::SettingsText::Stray {
    // The line on standard error; `file` is the settings file.
    QString operatorLine(const QString& file) const;
    QString logMessage() const;
};
// The lines of the settings file of `config` that start-up reads nothing from; none when
// it cannot be read as settings.
std::vector<IgnoredLine> ignoredLines(const ServiceConfig& config);

// A value by its name as stored, nothing when it is not there.
using Lookup = std::function<std::optional<QString>(const QString& name)>;

// Reads and checks the settings `lookup` gives; the first fault, in the order start-up
// reads the values, or nothing with `out` filled.
std::optional<Fault> read(const Lookup& lookup, Values* out);
// The same for the settings file of `config` (which exists); a file that cannot be read
// as settings is the first fault.
std::optional<Fault> read(const ServiceConfig& config, Values* out);

}  // namespace startsettings
