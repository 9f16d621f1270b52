#include "host/systemd_unit.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "files/whole_file.h"
#include "host/service_folder.h"

namespace systemd_unit {

namespace {

const QString kUnitPath = QStringLiteral("/etc/systemd/system/") + QString::fromLatin1(kUnitName);

int run(const QString& program, const QStringList& args, QString* out = nullptr,
        QString* err = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        return -1;
    }
    if (out) {
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    if (err) {
        *err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int systemctl(const QStringList& args, QString* out = nullptr) {
    return run(QStringLiteral("systemctl"), args, out);
}

// One word of a unit setting: in double quotes, with backslash escapes, "%" doubled
// (systemd expands specifiers) and, in a command's arguments, "$" doubled (it expands
// variables there).
QString quoted(const QString& word, bool argument) {
    QString q = word;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (argument) {
        q.replace(QLatin1Char('$'), QStringLiteral("$$"));
    }
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString argumentWord(const QString& word) {
    return quoted(word, true);
}

// The program and the paths of settings take no variables.
QString pathWord(const QString& path) {
    return quoted(path, false);
}

// Home folders are hidden from the service; a path inside one is bound into the empty
// folders it sees instead.
bool underHome(const QString& path) {
    for (const char* home : {"/home", "/root", "/run/user"}) {
        const QString h = QString::fromLatin1(home);
        if (path == h || path.startsWith(h + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c == QChar(0x7f); });
}

// Folders whose hand-over to the service user would give it the system.
bool isSystemFolder(const QString& path) {
    static const QStringList system = {
        QStringLiteral("/"),         QStringLiteral("/bin"),       QStringLiteral("/boot"),
        QStringLiteral("/dev"),      QStringLiteral("/etc"),       QStringLiteral("/home"),
        QStringLiteral("/lib"),      QStringLiteral("/lib32"),     QStringLiteral("/lib64"),
        QStringLiteral("/libx32"),   QStringLiteral("/media"),     QStringLiteral("/mnt"),
        QStringLiteral("/opt"),      QStringLiteral("/proc"),      QStringLiteral("/root"),
        QStringLiteral("/run"),      QStringLiteral("/sbin"),      QStringLiteral("/srv"),
        QStringLiteral("/sys"),      QStringLiteral("/tmp"),       QStringLiteral("/usr"),
        QStringLiteral("/usr/bin"),  QStringLiteral("/usr/lib"),   QStringLiteral("/usr/local"),
        QStringLiteral("/usr/sbin"), QStringLiteral("/usr/share"), QStringLiteral("/var"),
        QStringLiteral("/var/lib"),  QStringLiteral("/var/log"),   QStringLiteral("/var/tmp"),
    };
    return system.contains(QDir::cleanPath(path));
}

// What a setting of the unit's sandbox does to the folders it names.
enum class Keeps { Hidden, ReadOnly };

// The unit's sandboxing settings after those of its paths, in the unit's order, with the
// folders each hides from the service or makes read-only whatever ReadWritePaths= says (a
// service folder there would be out of the service's reach, and a program there could not be
// started). The unit is written from this table, and install refuses such folders from it.
struct Sandboxing {
    const char* setting;
    std::initializer_list<const char*> folders;
    Keeps keeps = Keeps::Hidden;
};
const Sandboxing kSandbox[] = {
    {"PrivateTmp=yes", {"/tmp", "/var/tmp"}},  // empty ones of its own in their place
    {"PrivateDevices=yes", {"/dev"}},          // one of its own with the pseudo devices only
    {"PrivateIPC=yes", {}},
    {"PrivateMounts=yes", {}},
    {"ProtectKernelTunables=yes", {"/sys"}, Keeps::ReadOnly},  // and /proc/sys
    {"ProtectKernelModules=yes", {"/usr/lib/modules", "/lib/modules"}},
    {"ProtectKernelLogs=yes", {}},
    {"ProtectControlGroups=yes", {}},  // /sys/fs/cgroup, read-only already
    {"ProtectClock=yes", {}},
    {"ProtectHostname=yes", {}},
    {"ProtectProc=invisible", {}},
    {"ProcSubset=pid", {"/proc"}},  // all but the processes' own folders
};

// `path` (absolute) with its symbolic links followed as far as it is there.
QString resolved(const QString& path) {
    std::error_code error;
    const std::filesystem::path real =
        std::filesystem::weakly_canonical(QFile::encodeName(path).constData(), error);
    return error ? path : QFile::decodeName(real.native().c_str());
}

bool userExists(const QString& name) {
    return ::getpwnam(name.toLocal8Bit().constData()) != nullptr;
}

// The text of the installed unit; empty when there is none.
QString installedUnit() {
    QFile f(kUnitPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The home folders of the system's users.
QStringList homeFolders() {
    QStringList homes;
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        homes << QDir::cleanPath(QFile::decodeName(user->pw_dir));
    }
    ::endpwent();
    return homes;
}

// Whether `path` is the root, a folder at the top level, or inside one of the top-level
// folders where the system and its packages keep their own.
bool amongSystemFolders(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (clean.count(QLatin1Char('/')) <= 1) {
        return true;
    }
    static const QStringList systemTrees = {
        QStringLiteral("/bin"),   QStringLiteral("/boot"),   QStringLiteral("/dev"),
        QStringLiteral("/etc"),   QStringLiteral("/lib"),    QStringLiteral("/lib32"),
        QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/proc"),
        QStringLiteral("/root"),  QStringLiteral("/run"),    QStringLiteral("/sbin"),
        QStringLiteral("/sys"),   QStringLiteral("/tmp"),    QStringLiteral("/usr"),
        QStringLiteral("/var"),
    };
    return std::any_of(systemTrees.begin(), systemTrees.end(), [&clean](const QString& tree) {
        return clean.startsWith(tree + QLatin1Char('/'));
    });
}

// The word of a unit setting that starts at `at` (a double quote), unquoted as quoted()
// wrote it; `at` moves past it. Nothing when no quoted word starts there.
std::optional<QString> unquoted(const QString& line, qsizetype& at) {
    if (at >= line.size() || line[at] != QLatin1Char('"')) {
        return std::nullopt;
    }
    QString word;
    for (qsizetype i = at + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        if (c == QLatin1Char('"')) {
            at = i + 1;
            return word;
        }
        if (c == QLatin1Char('\\') ||
            (c == next && (c == QLatin1Char('%') || c == QLatin1Char('$')))) {
            ++i;
            word += next;
        } else {
            word += c;
        }
    }
    return std::nullopt;
}

}  // namespace

QString unitText(const QString& program, const QString& serviceDir) {
    const QString programDir = QFileInfo(program).absolutePath();
    QStringList paths;
    if (underHome(serviceDir) || underHome(programDir)) {
        // The home folders become empty and read-only; the service folder is bound
        // into them writable, the program's folder read-only.
        paths << QStringLiteral("ProtectHome=tmpfs");
        if (underHome(programDir)) {
            paths << QStringLiteral("BindReadOnlyPaths=") + pathWord(programDir);
        }
        paths << (underHome(serviceDir) ? QStringLiteral("BindPaths=")
                                        : QStringLiteral("ReadWritePaths=")) +
                     pathWord(serviceDir);
    } else {
        paths << QStringLiteral("ProtectHome=yes")
              << QStringLiteral("ReadWritePaths=") + pathWord(serviceDir);
    }
    QStringList sandbox;
    for (const Sandboxing& s : kSandbox) {
        sandbox << QString::fromLatin1(s.setting);
    }
    return QStringLiteral(
               "[Unit]\n"
               "Description=Автосекретарь Velmor\n"
               "After=network.target\n"
               "# A start-up that keeps failing (its reason is in the journal) is given up\n"
               "# after five tries in five minutes.\n"
               "StartLimitIntervalSec=300\n"
               "StartLimitBurst=5\n\n"
               "[Service]\n"
               "Type=simple\n"
               "User=%1\n"
               "ExecStart=%2 --dir %3\n"
               "KillSignal=SIGTERM\n"
               "TimeoutStopSec=60\n"
               "# Back after a crash or a failed start; a stop asked for (status 0) stays.\n"
               "Restart=on-failure\n"
               "RestartSec=10s\n"
               "UMask=0027\n\n"
               "# Least privilege: only the service folder is writable, and the service\n"
               "# can gain nothing beyond what its own user has.\n"
               "NoNewPrivileges=yes\n"
               "CapabilityBoundingSet=\n"
               "ProtectSystem=strict\n"
               "%4\n"
               "%5\n"
               "# Consoles and MS SQL Server over IP; the signal pipe, the simulated\n"
               "# recorder's control socket and the journal over local sockets.\n"
               "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6\n"
               "RestrictNamespaces=yes\n"
               "RestrictRealtime=yes\n"
               "RestrictSUIDSGID=yes\n"
               "LockPersonality=yes\n"
               "MemoryDenyWriteExecute=yes\n"
               "RemoveIPC=yes\n"
               "SystemCallArchitectures=native\n"
               "SystemCallFilter=@system-service\n"
               "SystemCallFilter=~@privileged\n"
               "SystemCallErrorNumber=EPERM\n\n"
               "[Install]\n"
               "WantedBy=multi-user.target\n")
        .arg(QString::fromLatin1(kServiceUser), pathWord(program), argumentWord(serviceDir),
             paths.join(QLatin1Char('\n')), sandbox.join(QLatin1Char('\n')));
}

QString sandboxProblem(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    for (const Sandboxing& s : kSandbox) {
        for (const char* folder : s.folders) {
            const QString hidden = QString::fromLatin1(folder);
            if (clean == hidden || clean.startsWith(hidden + QLatin1Char('/'))) {
                return QStringLiteral("%1 is under %2, which the unit's %3 %4")
                    .arg(clean, hidden, QString::fromLatin1(s.setting),
                         s.keeps == Keeps::Hidden
                             ? QStringLiteral("hides from the service")
                             : QStringLiteral("makes read-only for the service"));
            }
        }
    }
    return {};
}

std::optional<QString> findSwitch(const QStringList& words) {
    if (words.isEmpty()) {
        return QString();
    }
    if (words.size() > 1) {
        return std::nullopt;
    }
    QString word = words.front();
    if (word.startsWith(QLatin1Char('/'))) {
        word = word.mid(1);
    }
    word = word.toLower();
    if (word == QLatin1String("install") || word == QLatin1String("uninstall") ||
        word == QLatin1String("start")) {
        return word;
    }
    return std::nullopt;
}

std::optional<QString> servedFolder(const QString& unit) {
    static const QString start = QStringLiteral("ExecStart=");
    static const QString dirSwitch = QStringLiteral(" --dir ");
    for (const QString& line : unit.split(QLatin1Char('\n'))) {
        if (!line.startsWith(start)) {
            continue;
        }
        qsizetype at = start.size();
        if (!unquoted(line, at) || line.mid(at, dirSwitch.size()) != dirSwitch) {
            return std::nullopt;
        }
        at += dirSwitch.size();
        return unquoted(line, at);
    }
    return std::nullopt;
}

QString otherFolderProblem(const QString& unit, const QString& folder) {
    // One unit serves one folder: pointing it at another would leave the first folder's
    // callers and consoles without their service, unsaid.
    const std::optional<QString> served = servedFolder(unit);
    if (!served || QDir::cleanPath(*served) == QDir::cleanPath(folder)) {
        return {};
    }
    return QStringLiteral(
               "The unit %1 already serves the folder %2; nothing was installed (to move the "
               "service to %3, run \"secretaryd uninstall\" first).")
        .arg(kUnitPath, *served, folder);
}

QString emptyFolderProblem(const QString& folder, const QStringList& homes) {
    const QString tail = QStringLiteral(
        ": it may be another's, and is not handed to the service's user. Name a folder that is "
        "not there yet (it is made), an empty one made for the service elsewhere (such as "
        "/srv/secretary) or a service folder; nothing was installed.");
    const QString clean = QDir::cleanPath(folder);
    if (amongSystemFolders(clean)) {
        return QStringLiteral("%1 is an empty folder among the system's own").arg(clean) + tail;
    }
    if (homes.contains(clean)) {
        return QStringLiteral("%1 is a user's home folder").arg(clean) + tail;
    }
    return {};
}

bool serviceIsActive() {
    QString state;
    systemctl({QStringLiteral("is-active"), QString::fromLatin1(kUnitName)}, &state);
    return !state.isEmpty() && state != QLatin1String("inactive") &&
           state != QLatin1String("failed") && state != QLatin1String("unknown");
}

bool stopService(int timeoutMs) {
    if (systemctl({QStringLiteral("stop"), QStringLiteral("--no-block"),
                   QString::fromLatin1(kUnitName)}) != 0) {
        return false;
    }
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (!serviceIsActive()) {
            return true;
        }
        QThread::msleep(100);
    }
    return !serviceIsActive();
}

bool startService() {
    return systemctl({QStringLiteral("start"), QStringLiteral("--no-block"),
                      QString::fromLatin1(kUnitName)}) == 0;
}

QString pathProblem(const QString& program, const QString& serviceDir) {
    // A line break would start a setting of its own, a ":" separates bind paths, and
    // systemd runs no program whose path holds quotes or backslashes.
    const auto fits = [](const QString& path) {
        return QDir::isAbsolutePath(path) && !hasControlCharacter(path) &&
               !path.contains(QLatin1Char(':'));
    };
    const bool plainProgram = !program.contains(QLatin1Char('"')) &&
                              !program.contains(QLatin1Char('\'')) &&
                              !program.contains(QLatin1Char('\\'));
    if (!fits(program) || !plainProgram) {
        return QStringLiteral("The program's path cannot be named in a systemd unit: ") + program;
    }
    if (!fits(serviceDir)) {
        return QStringLiteral("The service folder cannot be named in a systemd unit: ") +
               serviceDir;
    }
    return {};
}

std::vector<Command> preparationCommands(const QString& serviceDir, bool exists, QString* error) {
    if (isSystemFolder(serviceDir)) {
        *error = QStringLiteral("A system folder cannot be the service folder: ") + serviceDir;
        return {};
    }
    const QString user = QString::fromLatin1(kServiceUser);
    std::vector<Command> commands;
    if (!exists) {
        commands.push_back(
            {QStringLiteral("useradd"),
             {QStringLiteral("--system"), QStringLiteral("--user-group"),
              QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), serviceDir,
              QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
              QStringLiteral("--comment"), QStringLiteral("Автосекретарь Velmor"), user}});
    }
    // "user:" is the user with its own group; links inside the folder are not followed.
    commands.push_back(
        {QStringLiteral("chown"),
         {QStringLiteral("-R"), QStringLiteral("--"), user + QLatin1Char(':'), serviceDir}});
    return commands;
}

std::optional<InstallPlan> checkInstall(const QString& program, const QString& serviceDir,
                                        bool root, QString* error) {
    const QString wanted = QDir::cleanPath(serviceDir);
    if (const QString problem = pathProblem(program, wanted); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    // Links are followed before anything changes: the folder made ready is the one handed over
    // and the one the unit names.
    const QString target = resolved(wanted);
    for (const QString& path : {wanted, target}) {
        if (isSystemFolder(path)) {
            *error = QStringLiteral("A system folder cannot be the service folder: ") + path;
            return std::nullopt;
        }
    }
    const std::optional<service_folder::Taken> taken = service_folder::classify(target, error);
    if (!taken) {
        return std::nullopt;
    }
    if (*taken == service_folder::Taken::Empty) {
        if (const QString problem = emptyFolderProblem(target, homeFolders()); !problem.isEmpty()) {
            *error = problem;
            return std::nullopt;
        }
    }
    if (const QString problem = sandboxProblem(target); !problem.isEmpty()) {
        *error = QStringLiteral(
                     "The service folder %1; nothing was installed (name a folder elsewhere, "
                     "such as /srv/secretary).")
                     .arg(problem);
        return std::nullopt;
    }
    if (const QString problem = sandboxProblem(program); !problem.isEmpty()) {
        *error = QStringLiteral(
                     "The program %1; nothing was installed (put the programs elsewhere, such "
                     "as /opt/velmor).")
                     .arg(problem);
        return std::nullopt;
    }
    if (const QString problem = otherFolderProblem(installedUnit(), target); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    if (!root) {
        *error = QStringLiteral(
            "install needs root (it creates the user secretaryd, hands it the folder and writes "
            "the systemd unit): run it with sudo; nothing was installed.");
        return std::nullopt;
    }
    return InstallPlan{target, *taken};
}

bool carryOutInstall(const QString& program, const InstallPlan& plan, QString* error,
                     QStringList* done) {
    const service_folder::FolderAsFound asFound(plan.folder);
    const bool madeHere = plan.taken != service_folder::Taken::ServiceFolder;
    // What was done to the folder is said once the install stands, or when the folder stays as
    // it is now; what was made of a new or empty folder goes again when a later step refuses.
    QStringList prepared;
    QStringList userMade;
    QStringList handedOver;
    const auto refused = [&](const QString& why) {
        *error = why;
        if (madeHere) {
            asFound.restore();
            *error += QStringLiteral("; the folder %1 was left as it was found.").arg(plan.folder);
            *done << userMade;
        } else {
            *done << prepared << userMade << handedOver;
        }
        return false;
    };
    // prepare() leaves a folder it could not make ready as it found it, and says so.
    if (!service_folder::prepare(plan.folder, plan.taken, QFileInfo(program).absolutePath(), error,
                                 &prepared)) {
        *done << (madeHere ? QStringList() : prepared);
        return false;
    }
    const QString folder = QFileInfo(plan.folder).canonicalFilePath();
    if (const QString problem = pathProblem(program, folder); !problem.isEmpty()) {
        return refused(problem);
    }
    const QString user = QString::fromLatin1(kServiceUser);
    const bool existed = userExists(user);
    const std::vector<Command> commands = preparationCommands(folder, existed, error);
    if (commands.empty()) {
        return refused(*error);
    }
    for (const Command& c : commands) {
        QString err;
        if (run(c.program, c.args, nullptr, &err) != 0) {
            return refused(c.program + QStringLiteral(" failed: ") + err);
        }
    }
    if (!existed) {
        userMade << QStringLiteral("Created the system user %1.").arg(user);
    }
    handedOver
        << QStringLiteral("The service folder %1 now belongs to the user %2.").arg(folder, user);

    wholefile::Options unitFile;
    unitFile.newFileMode = 0644;
    if (const auto written =
            wholefile::write(kUnitPath, unitText(program, folder).toUtf8(), unitFile);
        !written) {
        return refused(QStringLiteral("cannot write %1: %2").arg(kUnitPath, written.error));
    }
    systemctl({QStringLiteral("daemon-reload")});
    if (systemctl({QStringLiteral("enable"), QString::fromLatin1(kUnitName)}) != 0) {
        return refused(QStringLiteral("systemctl enable failed"));
    }
    *done << prepared << userMade << handedOver
          << QStringLiteral("Installed and enabled %1.").arg(kUnitPath);
    return true;
}

bool install(const QString& program, const QString& serviceDir, QString* error, QStringList* done) {
    const std::optional<InstallPlan> plan =
        checkInstall(program, serviceDir, ::geteuid() == 0, error);
    return plan && carryOutInstall(program, *plan, error, done);
}

bool uninstall(QString* error, QStringList* done) {
    if (::geteuid() != 0) {
        *error = QStringLiteral(
                     "uninstall needs root (it stops the service and removes the systemd unit "
                     "%1): run it with sudo; nothing was removed.")
                     .arg(kUnitPath);
        return false;
    }
    // A link is a unit too (systemctl link makes one).
    const QFileInfo unit(kUnitPath);
    if (!unit.exists() && !unit.isSymLink()) {
        *done << QStringLiteral("There is no unit %1: nothing was installed, nothing was removed.")
                     .arg(kUnitPath);
        return true;
    }
    if (serviceIsActive()) {
        stopService(kStopTimeoutMs);
    }
    systemctl({QStringLiteral("disable"), QString::fromLatin1(kUnitName)});
    QFile file(kUnitPath);
    if (!file.remove()) {
        *error = QStringLiteral("cannot remove %1: %2").arg(kUnitPath, file.errorString());
        return false;
    }
    systemctl({QStringLiteral("daemon-reload")});
    *done << QStringLiteral("Removed %1.").arg(kUnitPath)
          << QStringLiteral(
                 "The user %1 and the service folder (database, prompts, voice mail, log) are "
                 "left in place; remove them by hand when they are no longer needed.")
                 .arg(QString::fromLatin1(kServiceUser));
    return true;
}

}  // namespace systemd_unit
