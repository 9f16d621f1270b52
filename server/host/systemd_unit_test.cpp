#include "host/systemd_unit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace systemd_unit;

namespace {

// Splitting on line breaks gives one element per setting, so contains() matches only a whole line:
// "ProtectHome=yes" does not match a unit that has "ProtectHome=tmpfs".
QStringList settings(const QString& unit) {
    return unit.split(QLatin1Char('\n'));
}

// The default exit code of -1 marks a run that timed out or crashed; callers treat it as a
// failure, just as they treat a non-zero code.
struct Verified {
    int exitCode = -1;
    QString output;
};

Verified analyze(const QStringList& args) {
    QProcess p;
    // Merging stderr into the output means warnings count too; callers treat any output from
    // verify as a failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("systemd-analyze"), args);
    // A run that takes over 60 seconds is killed, and an empty Verified with exit code -1 is
    // returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll()).trimmed()};
}

// systemd's own check of a unit file (its messages name the file and line).
Verified verify(const QString& unitFile) {
    // With --man=no, verify does not look up the man pages named by Documentation=, so only the
    // unit's own settings are judged.
    return analyze({QStringLiteral("verify"), QStringLiteral("--man=no"), unitFile});
}

// ASSERT_TRUE in a void helper returns from this helper only; the calling test goes on and then
// fails on whatever it checks next.
void write(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

}  // namespace

TEST(SystemdUnit, RunsAsItsOwnUserWithOnlyTheServiceFolderWritable) {
    const QStringList unit = settings(unitText("/usr/local/bin/secretaryd", "/srv/secretary"));
    // Each expected setting must appear as a whole line. ExecStart quotes the program as a path
    // and the service folder as an argument, each in double quotes.
    for (const char* line : {
             "User=secretaryd",
             "ExecStart=\"/usr/local/bin/secretaryd\" --dir \"/srv/secretary\"",
             "NoNewPrivileges=yes",
             "CapabilityBoundingSet=",
             "ProtectSystem=strict",
             "ReadWritePaths=\"/srv/secretary\"",
             "ProtectHome=yes",
             "PrivateTmp=yes",
             "PrivateDevices=yes",
             "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6",
             "SystemCallFilter=@system-service",
             "UMask=0027",
             // Back after a failure, not in a tight loop, and not forever when the start-up
             // itself keeps failing.
             "Restart=on-failure",
             "RestartSec=10s",
             "StartLimitIntervalSec=300",
             "StartLimitBurst=5",
         }) {
        EXPECT_TRUE(unit.contains(QString::fromUtf8(line))) << line;
    }
}

TEST(SystemdUnit, PathsInHomeFoldersAreBoundIntoTheHiddenHomes) {
    struct Case {
        const char* program;
        const char* dir;
        QStringList lines;
    };
    // In the first case both paths are under /home, so the program's folder is bound read-only and
    // the service folder is bound writable. The last case shows that "/homes" is not under
    // "/home": underHome needs an exact match or a "/" after the prefix.
    const Case cases[] = {
        {"/home/op/app/bin/secretaryd",
         "/home/op/demo",
         {"ProtectHome=tmpfs", "BindReadOnlyPaths=\"/home/op/app/bin\"",
          "BindPaths=\"/home/op/demo\""}},
        {"/usr/bin/secretaryd", "/root/demo", {"ProtectHome=tmpfs", "BindPaths=\"/root/demo\""}},
        {"/root/bin/secretaryd",
         "/srv/demo",
         {"ProtectHome=tmpfs", "BindReadOnlyPaths=\"/root/bin\"", "ReadWritePaths=\"/srv/demo\""}},
        {"/usr/bin/secretaryd",
         "/homes/demo",
         {"ProtectHome=yes", "ReadWritePaths=\"/homes/demo\""}},
    };
    for (const Case& c : cases) {
        const QStringList unit = settings(unitText(c.program, c.dir));
        for (const QString& line : c.lines) {
            EXPECT_TRUE(unit.contains(line)) << c.dir << ": " << line.toStdString();
        }
        // Exactly one way the service folder is made writable, and one home setting.
        EXPECT_EQ(unit.filter(QRegularExpression("^(BindPaths|ReadWritePaths)=")).size(), 1)
            << c.dir;
        // Only one ProtectHome line may appear: tmpfs when either path is under a home folder, yes
        // otherwise.
        EXPECT_EQ(unit.filter(QRegularExpression("^ProtectHome=")).size(), 1) << c.dir;
    }
}

TEST(SystemdUnit, PathsAreQuotedAndEscapedForSystemd) {
    // The program path "%" becomes "%%", but "$" stays as it is because the program takes no
    // variables. In the --dir argument "\"" becomes "\\\"", "\\" becomes "\\\\", "$" becomes "$$"
    // and "%" becomes "%%". In ReadWritePaths= the "$" stays single.
    const QStringList unit =
        settings(unitText("/opt/a b/100%/$x/secretaryd", "/srv/\"x\"\\$HOME%"));
    EXPECT_TRUE(unit.contains(
        "ExecStart=\"/opt/a b/100%%/$x/secretaryd\" --dir \"/srv/\\\"x\\\"\\\\$$HOME%%\""));
    EXPECT_TRUE(unit.contains("ReadWritePaths=\"/srv/\\\"x\\\"\\\\$HOME%%\""));
}

TEST(SystemdUnit, PathsAUnitCannotCarryAreRefused) {
    // Each pair breaks one rule. Some paths are relative, some programs hold a quote, apostrophe
    // or backslash, some paths hold a ":", and some hold a line break or tab. A line break could
    // add a setting of its own, such as a second User=.
    const std::pair<const char*, const char*> refused[] = {
        {"bin/secretaryd", "/srv/secretary"},
        {"/opt/\"q\"/secretaryd", "/srv/secretary"},
        {"/opt/it's/secretaryd", "/srv/secretary"},
        {"/opt/a\\b/secretaryd", "/srv/secretary"},
        {"/opt/a:b/secretaryd", "/srv/secretary"},
        {"/usr/bin/secretaryd", "srv/secretary"},
        {"/usr/bin/secretaryd", "/srv/a:b"},
        {"/usr/bin/secretaryd", "/srv/a\nExecStartPre=/bin/sh"},
        {"/usr/bin/secretaryd\nUser=root", "/srv/secretary"},
        {"/usr/bin/secretaryd", "/srv/a\tb"},
    };
    for (const auto& [program, dir] : refused) {
        EXPECT_FALSE(pathProblem(QString::fromUtf8(program), QString::fromUtf8(dir)).isEmpty())
            << program << " " << dir;
    }
    // The spaces, "%", "$", quotes and backslash in this pair are accepted, because quoted()
    // escapes them. Quotes and backslashes are refused only in the program path.
    EXPECT_EQ(pathProblem("/opt/a b/100%/$x/secretaryd", "/srv/\"x\"\\$HOME%").toStdString(), "");
}

TEST(SystemdUnit, InstallCreatesAMissingUserAndHandsOverOnlyAServiceFolder) {
    QString error;
    // With the user missing, two commands come back in order: useradd first, then the chown that
    // needs that user.
    const std::vector<Command> fresh = preparationCommands("/srv/secretary", false, &error);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].program, "useradd");
    EXPECT_TRUE(fresh[0].args.contains("--system"));
    EXPECT_EQ(fresh[0].args.last(), "secretaryd");
    EXPECT_EQ(fresh[0].args.at(fresh[0].args.indexOf("--home-dir") + 1), "/srv/secretary");
    // The trailing ":" in "secretaryd:" gives the folder to the user's own group; "--" ends the
    // options, so a folder name starting with "-" is read as a path.
    const Command handOver{"chown", {"-R", "--", "secretaryd:", "/srv/secretary"}};
    EXPECT_EQ(fresh[1], handOver);
    EXPECT_EQ(preparationCommands("/srv/secretary", true, &error), std::vector<Command>{handOver});

    // "/usr/" shows that cleanPath() drops the trailing slash before the folder is matched against
    // the system list. "/srv" is on that list even though folders inside it are accepted.
    for (const char* refused : {"/", "/etc", "/usr/", "/var/lib", "/home", "/srv"}) {
        error.clear();
        EXPECT_TRUE(preparationCommands(QString::fromUtf8(refused), false, &error).empty())
            << refused;
        EXPECT_FALSE(error.isEmpty()) << refused;
    }
}

// A second install for another folder is refused, naming the folder the unit serves.
TEST(SystemdUnit, OneUnitServesOneFolder) {
    // Each folder is written by unitText() and read back by servedFolder(); unquoted() reverses
    // quoted(), so "%%" in a name is stored as "%%%%" and read back as "%%". In "/srv/a --dir b"
    // the inner " --dir " sits inside the quoted word and is not mistaken for the switch.
    for (const char* folder : {"/srv/secretary", "/home/op/demo", "/srv/\"x\"\\$HOME% 100%%",
                               "/srv/a --dir b", "/srv/Секретарь"}) {
        EXPECT_EQ(servedFolder(unitText("/opt/a b/100%/$x/secretaryd", QString::fromUtf8(folder))),
                  QString::fromUtf8(folder))
            << folder;
    }
    // An unquoted program makes servedFolder() give nothing, because it expects a double quote
    // right after "ExecStart=".
    EXPECT_EQ(servedFolder("[Service]\nExecStart=/bin/true\n"), std::nullopt);
    EXPECT_EQ(servedFolder("[Service]\n"), std::nullopt);

    const QString unit = unitText("/opt/velmor/secretaryd", "/srv/site a");
    EXPECT_EQ(otherFolderProblem(unit, "/srv/site b").toStdString(),
              "The unit /etc/systemd/system/SecretaryVelmor.service already serves the folder "
              "/srv/site a; nothing was installed (to move the service to /srv/site b, run "
              "\"secretaryd uninstall\" first).");
    // Both sides go through cleanPath(), so a trailing slash still counts as the same folder.
    EXPECT_EQ(otherFolderProblem(unit, "/srv/site a/").toStdString(), "");      // installed again
    EXPECT_EQ(otherFolderProblem(QString(), "/srv/site b").toStdString(), "");  // none yet
}

// install's checks change nothing and come in their order, whatever folder the program runs
// from: the program's own place before the question of root, so that a program the unit's
// sandbox keeps from the service is refused even to root, and a user who is not root hears
// that he needs root only when nothing else stands in the way.
TEST(SystemdUnit, InstallChecksTheProgramsPlaceThenRoot) {
    const QString folder =
        "/srv/secretary-check-test-" + QString::number(QCoreApplication::applicationPid());
    ASSERT_FALSE(QFileInfo::exists(folder));
    const QString needsRoot =
        "install needs root (it creates the user secretaryd, hands it the folder and writes the "
        "systemd unit): run it with sudo; nothing was installed.";
    struct Case {
        const char* program;
        bool root;
        QString refused;  // empty: the install goes on
    };
    const Case cases[] = {
        {"/opt/velmor/secretaryd", false, needsRoot},
        {"/opt/velmor/secretaryd", true, {}},
        {"/tmp/velmor/secretaryd", false,
         "The program /tmp/velmor/secretaryd is under /tmp, which the unit's PrivateTmp=yes hides "
         "from the service; nothing was installed (put the programs elsewhere, such as "
         "/opt/velmor)."},
        {"/var/tmp/build/bin/secretaryd", true,
         "The program /var/tmp/build/bin/secretaryd is under /var/tmp, which the unit's "
         "PrivateTmp=yes hides from the service; nothing was installed (put the programs "
         "elsewhere, such as /opt/velmor)."},
    };
    for (const Case& c : cases) {
        QString error;
        // A program under /tmp is refused by the sandbox check even when root is false, so the
        // root message comes only when every other check passes. A program under /var/tmp is
        // refused even to root.
        const std::optional<InstallPlan> plan = checkInstall(c.program, folder, c.root, &error);
        EXPECT_EQ(error.toStdString(), c.refused.toStdString()) << c.program << " " << c.root;
        EXPECT_EQ(plan.has_value(), c.refused.isEmpty()) << c.program << " " << c.root;
        if (plan) {
            EXPECT_EQ(plan->folder, folder);
            EXPECT_EQ(plan->taken, service_folder::Taken::New);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A step of install that refuses after the folder was made ready (the user cannot be made, the
// folder cannot be handed over) leaves a new folder not there, nor the folders made above it,
// and an empty one empty with its owner, group and mode (setgid and sticky bits too).
TEST(SystemdUnit, AnInstallRefusedAfterTheFolderStepLeavesTheFolderAsItWasFound) {
    QTemporaryDir dir;
    // The programs install runs, found on PATH: here only these.
    const QString tools = dir.filePath("tools");
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Each script gets a shell line followed by its body, plus the owner's execute bit so it can
    // be run.
    const auto script = [](const QString& path, const QByteArray& body) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body);
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // The prompt words fill "Audio Files Bank".
    script(QDir(bin).filePath("make_prompt_words.sh"),
           "/bin/mkdir -p \"$1/words\" && echo x >\"$1/words/one.wav\"\n");
    // The member initializer reads the old PATH before the constructor body replaces it. The
    // destructor puts it back even when an ASSERT ends the test early.
    const struct OnlyThesePrograms {
        explicit OnlyThesePrograms(const QString& folder) { qputenv("PATH", folder.toUtf8()); }
        ~OnlyThesePrograms() { qputenv("PATH", before); }
        QByteArray before = qgetenv("PATH");
    } onlyTools(tools);
    struct Case {
        const char* what;
        QByteArray useradd;
        QByteArray chown;
    };
    // run() collects stderr into the message, so a failing step reads "useradd failed: cannot lock
    // /etc/passwd". In the first case chown fails as well, so the error matches even on a machine
    // where secretaryd already exists and useradd is skipped.
    const QByteArray fails = "echo 'cannot lock /etc/passwd' >&2\nexit 1\n";
    const Case cases[] = {
        {"useradd fails", fails, fails},
        // As root the folder changes hands before the failure.
        {"chown fails part way", "exit 0\n",
         "for last; do :; done\n/bin/chown -R 65534:65534 -- \"$last\" 2>/dev/null\n" + fails},
    };
    const QString above = dir.filePath("new site");
    const QString folder = QDir(above).filePath("secretary");
    // 03775 is rwxrwxr-x with the setgid and sticky bits, so the restore has to bring back the
    // special bits as well as the plain mode.
    constexpr mode_t kFoundMode = 03775;  // shared with its group, new files in its group
    for (const Case& c : cases) {
        for (const bool empty : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (empty ? ", an empty folder" : ", no folder"));
            script(QDir(tools).filePath("useradd"), c.useradd);
            script(QDir(tools).filePath("chown"), c.chown);
            // Removing the parent each round makes every case start with no folder at all.
            QDir(above).removeRecursively();
            struct stat found {};
            if (empty) {
                ASSERT_TRUE(QDir().mkpath(folder));
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), kFoundMode), 0);
                ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &found), 0);
            }
            // The plan is built by hand, skipping checkInstall(), so neither root nor a free
            // folder under /srv is needed.
            const InstallPlan plan{
                folder, empty ? service_folder::Taken::Empty : service_folder::Taken::New};
            QString error;
            QStringList done;
            EXPECT_FALSE(carryOutInstall(QDir(bin).filePath("secretaryd"), plan, &error, &done));
            EXPECT_TRUE(error.contains(" failed: cannot lock /etc/passwd; the folder " + folder +
                                       " was left as it was found."))
                << error.toStdString();
            // userMade is filled only after every command succeeds, so a refusal at the useradd or
            // chown step puts nothing in done for a new or empty folder.
            EXPECT_EQ(done, QStringList());
            // A new folder must disappear along with its parent "new site" that prepare() made; an
            // empty folder keeps its parent.
            EXPECT_EQ(QFileInfo::exists(above), empty);
            EXPECT_EQ(QFileInfo(folder).isDir(), empty);
            if (empty) {
                EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System));
                struct stat now {};
                ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &now), 0);
                // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and
                // drops the file-type bits.
                EXPECT_EQ(now.st_mode & 07777, kFoundMode);
                EXPECT_EQ(now.st_uid, found.st_uid);
                EXPECT_EQ(now.st_gid, found.st_gid);
            }
        }
    }
}

TEST(SystemdUnit, AnEmptyFolderMayBeTakenOnlyWhereNoOneElseKeepsTheirs) {
    // The home list is given in the test, so the result does not depend on this machine's user
    // database.
    const QStringList homes = {"/root", "/home/op", "/srv/ftp"};
    // Top-level folders such as "/data" are refused because they contain one slash. Paths inside
    // /var, /usr, /etc, /tmp, /run or /root are refused as system trees. "/srv/ftp/" is cleaned to
    // a listed home folder.
    for (const char* refused :
         {"/", "/srv", "/opt", "/mnt", "/data", "/var/mail", "/var/lib/misc", "/var/lib/secretary",
          "/usr/local/sbin", "/usr/local/secretary", "/etc/secretary", "/tmp/secretary", "/run/x",
          "/root/secretary", "/home/op", "/srv/ftp", "/srv/ftp/"}) {
        EXPECT_FALSE(emptyFolderProblem(QString::fromUtf8(refused), homes).isEmpty()) << refused;
    }
    // "/mnt/disk2" and "/srv" are not system trees, so deeper folders there are accepted.
    // "/home/op/demo" is inside a home folder but is not the home folder itself.
    for (const char* taken : {"/srv/secretary", "/opt/velmor/site", "/data/secretary",
                              "/home/op/demo", "/mnt/disk2/secretary"}) {
        EXPECT_EQ(emptyFolderProblem(QString::fromUtf8(taken), homes).toStdString(), "") << taken;
    }
    EXPECT_TRUE(
        emptyFolderProblem("/home/op", homes).startsWith("/home/op is a user's home folder"));
}

// A folder the unit's own sandbox hides from the service or makes read-only could never serve
// it (under /tmp the service sees an empty /tmp of its own): it is refused, naming the setting,
// which the unit has.
TEST(SystemdUnit, FoldersTheUnitsSandboxKeepsFromTheServiceAreNamedWithTheSetting) {
    // The settings named in the refusals are checked against this unit, so the table and the unit
    // text cannot drift apart.
    const QStringList unit = settings(unitText("/usr/local/bin/secretaryd", "/srv/secretary"));
    const std::pair<const char*, const char*> kept[] = {
        {"/tmp/secretary", "PrivateTmp=yes"},
        {"/tmp", "PrivateTmp=yes"},
        {"/var/tmp/site/secretary/", "PrivateTmp=yes"},
        {"/dev/shm/secretary", "PrivateDevices=yes"},
        {"/sys/fs/secretary", "ProtectKernelTunables=yes"},
        {"/usr/lib/modules/secretary", "ProtectKernelModules=yes"},
        {"/lib/modules/6.1.0/secretary", "ProtectKernelModules=yes"},
        {"/proc/self/cwd", "ProcSubset=pid"},
    };
    for (const auto& [path, setting] : kept) {
        const QString problem = sandboxProblem(QString::fromUtf8(path));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(setting)))
            << path << ": " << problem.toStdString();
        EXPECT_TRUE(unit.contains(QString::fromUtf8(setting))) << setting;
    }
    EXPECT_EQ(sandboxProblem("/tmp/secretary").toStdString(),
              "/tmp/secretary is under /tmp, which the unit's PrivateTmp=yes hides from the "
              "service");
    EXPECT_EQ(sandboxProblem("/sys/fs/secretary").toStdString(),
              "/sys/fs/secretary is under /sys, which the unit's ProtectKernelTunables=yes makes "
              "read-only for the service");
    // Prefixes match only up to a "/", so "/tmpdata" and "/devices" pass. "/run/secretary" passes
    // this check even though emptyFolderProblem() refuses it.
    for (const char* served :
         {"/srv/secretary", "/home/op/demo", "/root/demo", "/run/secretary", "/var/lib/secretary",
          "/tmpdata/secretary", "/srv/tmp", "/devices/secretary", "/opt/velmor/secretaryd"}) {
        EXPECT_EQ(sandboxProblem(QString::fromUtf8(served)).toStdString(), "") << served;
    }
}

TEST(SystemdUnit, SystemdAcceptsTheUnit) {
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty()) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    // Everything in a folder whose path holds a space, as a clone's may.
    QTemporaryDir dir(QDir::temp().filePath("systemd unit XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // The program in a folder whose name needs every escape; systemd checks that it is
    // there and executable.
    const QString bin = dir.filePath("bin 100% $HOME");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString program = QDir(bin).filePath("secretaryd");
    // The program is a symbolic link to the running test binary, so it exists and is executable
    // when systemd checks it.
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    ASSERT_TRUE(QFile::link(self, program));
    const QString unitFile = dir.filePath("SecretaryVelmor.service");

    // Where this machine's systemd cannot check even a plain unit, nothing can be said. This
    // program's path is one word of it, quoted as systemd reads it back: it may hold a space.
    QString selfWord = self;
    // These are the same escapes pathWord() applies; "$" is left alone, as in a program path.
    selfWord.replace('\\', "\\\\").replace('"', "\\\"").replace('%', "%%");
    write(unitFile, "[Service]\nExecStart=\"" + selfWord + "\"\n");
    const Verified plain = verify(unitFile);
    // If even a unit holding only ExecStart gives an error or output, the test is skipped, so any
    // failure below points at unitText().
    if (plain.exitCode != 0 || !plain.output.isEmpty()) {
        GTEST_SKIP() << "systemd-analyze verify does not work here: " << plain.output.toStdString();
    }

    // These folders cover a name that needs every escape, a plain /srv path and a home path that
    // gets the tmpfs and bind settings.
    for (const QString& serviceDir : {dir.filePath("service \"folder\" 100% $HOME \\"),
                                      QString("/srv/secretary"), QString("/home/op/demo")}) {
        write(unitFile, unitText(program, serviceDir));
        const Verified v = verify(unitFile);
        EXPECT_EQ(v.exitCode, 0) << serviceDir.toStdString();
        EXPECT_EQ(v.output.toStdString(), "") << serviceDir.toStdString();
    }
}

TEST(SystemdUnit, HardeningKeepsItsExposureLow) {
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty()) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    QTemporaryDir dir;
    const QString unitFile = dir.filePath("SecretaryVelmor.service");
    write(unitFile, unitText("/usr/local/bin/secretaryd", "/srv/secretary"));
    // With --offline=yes, systemd-analyze rates the unit file itself without loading it into the
    // running manager.
    const Verified v = analyze({QStringLiteral("security"), QStringLiteral("--offline=yes"),
                                QStringLiteral("--no-pager"), unitFile});
    const QRegularExpressionMatch level =
        QRegularExpression(QStringLiteral("Overall exposure level for \\S+: ([0-9.]+)"))
            .match(v.output);
    // The test skips when the tool fails or prints no exposure line to read.
    if (v.exitCode != 0 || !level.hasMatch()) {
        GTEST_SKIP() << "systemd-analyze security does not work here: " << v.output.toStdString();
    }
    // 10 is a service with no protection at all; "OK" ends at 4.9. This unit rates 1.4.
    EXPECT_LE(level.captured(1).toDouble(), 1.5) << v.output.toStdString();
}

TEST(SystemdUnit, OnlyOneSwitchWrittenBareOrWithASlashIsTaken) {
    // Only one leading "/" is stripped, so "//start" stays unknown. Two words give nothing even
    // when both are switches, and an empty list gives an empty string for no switch.
    const std::pair<QStringList, std::optional<QString>> cases[] = {
        {{}, QString()},
        {{"install"}, "install"},
        {{"/INSTALL"}, "install"},
        {{"Uninstall"}, "uninstall"},
        {{"/start"}, "start"},
        {{"instal"}, std::nullopt},  // misspelt: never the service in the foreground
        {{"installer"}, std::nullopt},
        {{"//start"}, std::nullopt},
        {{"install", "start"}, std::nullopt},
        {{"install", "/srv/secretary"}, std::nullopt},
    };
    for (const auto& [words, expected] : cases) {
        EXPECT_EQ(findSwitch(words), expected) << words.join(' ').toStdString();
    }
}
