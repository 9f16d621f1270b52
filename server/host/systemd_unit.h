#pragma once
// Managing the service's systemd unit: the switches "install", "uninstall" and
// "start" of the command line. Every program is started with an argument list.

#include <QString>
#include <QStringList>

namespace systemd_unit {

constexpr const char* kUnitName = "SecretaryVelmor.service";
constexpr int kStopTimeoutMs = 10000;

// The unit file's text for running `program --dir serviceDir` in the foreground.
QString unitText(const QString& program, const QString& serviceDir);

// Which switch the command line holds: "install", "uninstall", "start", or empty.
// A switch is written bare, with "/" or with "--", letters in any case.
QString findSwitch(const QStringList& args);

bool serviceIsActive();
bool stopService(int timeoutMs);
bool startService();
bool install(const QString& program, const QString& serviceDir, QString* error);
bool uninstall(QString* error);

}  // namespace systemd_unit
