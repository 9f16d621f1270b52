#pragma once
// Managing the service's systemd unit: the switches "install", "uninstall" and
// "start" of the command line. Every program is started with an argument list.
//
// The unit runs the service as a system user of its own that owns the service folder,
// with the file system read-only but for that folder, no home folders, a private /tmp,
// no devices, no privileges to gain and only the socket families it uses; it restarts the
// service after a failure.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "host/service_folder.h"

namespace systemd_unit {

constexpr const char* kUnitName = "SecretaryVelmor.service";
constexpr const char* kServiceUser = "secretaryd";
constexpr int kStopTimeoutMs = 10000;

// The unit file's text for running `program --dir serviceDir` in the foreground as
// kServiceUser. Both paths are absolute.
QString unitText(const QString& program, const QString& serviceDir);

// Why a unit cannot run `program` on `serviceDir` (both absolute), or empty when it can.
QString pathProblem(const QString& program, const QString& serviceDir);

// The switch of the command line's words that are no options: "install", "uninstall" or
// "start" (written bare or with "/", letters in any case), empty for none; nothing when
// they are not one switch.
std::optional<QString> findSwitch(const QStringList& words);

// One program run by `install`, with its argument list.
struct Command {
    QString program;
    QStringList args;
    bool operator==(const Command&) const = default;
};

// The service folder of the unit text `unit` (as unitText() writes it); nothing when it
// names none.
std::optional<QString> servedFolder(const QString& unit);

// Why `folder` cannot get the unit while the installed unit, whose text is `unit` (empty
// when none is installed), serves another folder; empty when it can.
QString otherFolderProblem(const QString& unit, const QString& folder);

// Why the existing empty folder `folder` (absolute, links resolved) is not to be taken as a
// service folder, or empty when it may be: an empty folder of the system's (the top level,
// or inside /usr, /var, /etc and the like, where the system and its packages keep theirs,
// such as /var/mail) or a user's home folder among `homes` may well be another's, and is
// not handed to the service's user. A folder that is not there yet is always taken.
QString emptyFolderProblem(const QString& folder, const QStringList& homes);

// Why the service could not use `path` (absolute, links resolved) under the unit's sandbox: it
// lies in a folder that a setting of the unit hides from the service or makes read-only, both
// named; empty when it can. Every such setting is one of the unit's (unitText()).
QString sandboxProblem(const QString& path);

// What `install` runs before it writes the unit: the service user is created when
// `userExists` is false, and the service folder (absolute, symbolic links resolved) is
// given to it. Empty, with `error` set, for a folder that must never be handed over
// (the root or a system folder).
std::vector<Command> preparationCommands(const QString& serviceDir, bool userExists,
                                         QString* error);

// What install() is to do once its checks have passed.
struct InstallPlan {
    QString folder;  // the service folder, links followed
    service_folder::Taken taken;
};

// The checks install() makes before anything changes, in its order, the last that a user who is
// not root (`root` false) is refused: nothing, with `error` set, when one refuses the install.
std::optional<InstallPlan> checkInstall(const QString& program, const QString& serviceDir,
                                        bool root, QString* error);

// install() once checkInstall() let it: the folder made ready, the user, the hand-over, the unit.
// A step that refuses leaves a new or empty folder as it found it (not there, or empty with its
// owner, group and mode).
bool carryOutInstall(const QString& program, const InstallPlan& plan, QString* error,
                     QStringList* done);

bool serviceIsActive();
bool stopService(int timeoutMs);
bool startService();
// Makes the service folder ready to run (service_folder::prepare), creates the user when
// missing, hands it the folder, writes the unit whole (files/whole_file.h) and enables it. Before
// anything is done it refuses, with `error` set: a folder service_folder::classify() or
// emptyFolderProblem() refuses, a folder or program the unit's sandbox keeps from the service
// (sandboxProblem()), a folder other than the one an installed unit serves (that unit is
// uninstalled first), and a user who is not root. A step that refuses later leaves a new or
// empty folder as it found it.
// `done` receives one line for each thing the operator should know was done.
bool install(const QString& program, const QString& serviceDir, QString* error, QStringList* done);
// Stops the service when it runs, disables and removes the unit; the user and the service
// folder stay, and `done` says so. With no unit installed nothing is done, `done` says so
// and it succeeds: what was asked for holds. A user who is not root is refused, with
// `error` set, before anything is done.
bool uninstall(QString* error, QStringList* done);

}  // namespace systemd_unit
