// The service binary as a process: start-up on a fresh folder, stop on SIGTERM, and what
// stops a start-up or keeps it waiting, said in one line on standard error with an exit
// status that tells a failure from a stop.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

QString readLog(const QString& dir) {
    QFile f(QDir(dir).filePath("service.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitForLog(const QString& dir, const QString& text, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (readLog(dir).contains(text)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A service folder: settings (none when empty) and, when asked, "Local Tables".
void prepare(const QString& dir, const QByteArray& ini, bool localTables) {
    if (!ini.isEmpty()) {
        write(QDir(dir).filePath("SecretaryVelmor.ini"), "[General]\n" + ini);
    }
    if (localTables) {
        QDir(dir).mkdir("Local Tables");
    }
}

// Reads the process's standard error until it holds every one of `lines`.
QString waitForStderr(QProcess& p, const QStringList& lines, int ms) {
    QString text;
    const QDeadlineTimer deadline(ms);
    const auto all = [&] {
        return std::all_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return text.contains(l); });
    };
    p.setReadChannel(QProcess::StandardError);  // what waitForReadyRead waits for
    while (!all() && !deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(int(deadline.remainingTime()));
        text += QString::fromUtf8(p.readAllStandardError());
    }
    return text + QString::fromUtf8(p.readAllStandardError());
}

}  // namespace

TEST(ServiceProcess, StopsOnSigtermWithTheStopSequence) {
    QTemporaryDir dir;
    prepare(dir.path(), "MS_SQL=0\nTCP_IP_PORT=0\n", true);
    QProcess p;
    p.start(SECRETARYD_PATH, {"--dir", dir.path()});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(waitForLog(dir.path(), "TCP/IP порт открыт", 10000))
        << readLog(dir.path()).toStdString();
    p.terminate();  // SIGTERM
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");  // nothing went wrong
    EXPECT_TRUE(readLog(dir.path()).contains(" --< !!! КОНЕЦ !!! >-- "));
}

TEST(ServiceProcess, StartUpFailuresSayWhyOnStandardErrorAndExitWithFailure) {
    struct Case {
        const char* what;
        QByteArray ini;
        bool localTables;
        std::function<void(const QString& dir)> more;  // more of the folder, when needed
        QStringList args;                              // "{dir}" becomes the folder
        int exitCode;
        QString said;  // "{dir}" becomes the folder
    };
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    const QString takenPort = QString::number(taken.serverPort());
    const QStringList run = {"--dir", "{dir}"};
    const std::vector<Case> cases = {
        {"no folder given", {}, false, {}, {}, 2, "secretaryd: --dir DIR is required"},
        {"no such folder", {}, false, {}, {"--dir", "{dir}/gone"}, 2, "no such folder: {dir}/gone"},
        {"empty folder",
         {},
         false,
         {},
         run,
         1,
         "secretaryd: no settings file {dir}/SecretaryVelmor.ini"},
        {"no MS_SQL",
         "TCP_IP_PORT=0\n",
         true,
         {},
         run,
         1,
         "secretaryd: {dir}/SecretaryVelmor.ini: MS_SQL is missing or is not 0 or 1"},
        {"MS_SQL not a number",
         "MS_SQL=local\nTCP_IP_PORT=0\n",
         true,
         {},
         run,
         1,
         "MS_SQL is missing or is not 0 or 1"},
        {"no Local Tables",
         "MS_SQL=0\nTCP_IP_PORT=0\n",
         false,
         {},
         run,
         1,
         "secretaryd: no folder {dir}/Local Tables (the local database lives there)"},
        {"a database that is not one", "MS_SQL=0\nTCP_IP_PORT=0\n", true,
         [](const QString& dir) {
             write(QDir(dir).filePath("Local Tables/SecretaryVelmor.db"), QByteArray(8192, 'x'));
         },
         run, 1, "secretaryd: cannot open the local database in {dir}/Local Tables: "},
        {"no TCP_IP_PORT",
         "MS_SQL=0\n",
         true,
         {},
         run,
         1,
         "secretaryd: {dir}/SecretaryVelmor.ini: TCP_IP_PORT is missing or is not a port number"},
        {"port taken",
         "MS_SQL=0\nTCP_IP_PORT=" + takenPort.toLatin1() + "\n",
         true,
         {},
         run,
         1,
         "secretaryd: cannot listen on TCP port " + takenPort + ": "},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        prepare(dir, c.ini, c.localTables);
        if (c.more) {
            c.more(dir);
        }
        QStringList args = c.args;
        args.replaceInStrings("{dir}", dir);
        QProcess p;
        p.start(SECRETARYD_PATH, args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.what;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.what;
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.contains(QString(c.said).replace("{dir}", dir)))
            << c.what << ": " << said.toStdString();
        EXPECT_EQ(said.count('\n'), 1) << c.what << ": " << said.toStdString();
    }
}

TEST(ServiceProcess, StartUpsThatGoOnSayWhatIsWrongAndAStopIsNoFailure) {
    struct Case {
        const char* what;
        bool anotherService;  // another service runs on the folder
        QByteArray recorder;  // velmor-sim.json, when not empty
        QStringList said;     // "{dir}" becomes the folder
        QByteArray ini = "MS_SQL=0\nTCP_IP_PORT=0\n";
        bool waits = true;  // for the recorder, until stopped; else it runs
    };
    const std::vector<Case> cases = {
        {"folder in use",
         true,
         {},
         {"secretaryd: another running secretaryd holds {dir}/secretaryd.lock: the folder is "
          "in use\n",
          "secretaryd: no simulated recorder: another simulated recorder already serves "
          "{dir}/velmor-sim.sock; waiting for a recorder until stopped\n"}},
        {"recorder configuration malformed",
         false,
         "not json",
         {"secretaryd: no simulated recorder: velmor-sim.json: "}},
        // Nothing listens on port 1 here: every attempt is refused at once.
        {"MS SQL Server unreachable",
         false,
         {},
         {"secretaryd: MS SQL Server cannot be used (service.log says why); this run works on "
          "the local tables\n"},
         "MS_SQL=1\nTCP_IP_PORT=0\nWin_NT_Authorize=0\nADO_Login=sa\nADO_Password=pw\n"
         "ADO_Server_SQL_Name=\"127.0.0.1,1\"\nADO_SQL_DB_Name=Secretary\n"
         "ADO_Connect_TimeOut=500\n",
         false},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString dir = QDir(tmp.path()).absolutePath();
        prepare(dir, c.ini, true);
        QProcess first;
        if (c.anotherService) {
            first.start(SECRETARYD_PATH, {"--dir", dir});
            ASSERT_TRUE(waitForLog(dir, "TCP/IP порт открыт", 10000)) << readLog(dir).toStdString();
        }
        if (!c.recorder.isEmpty()) {
            write(QDir(dir).filePath("velmor-sim.json"), c.recorder);
        }
        QStringList said = c.said;
        said.replaceInStrings("{dir}", dir);

        QProcess p;
        p.start(SECRETARYD_PATH, {"--dir", dir});
        ASSERT_TRUE(p.waitForStarted(10000)) << c.what;
        const QString text = waitForStderr(p, said, 20000);
        for (const QString& line : said) {
            EXPECT_TRUE(text.contains(line)) << c.what << ": " << text.toStdString();
        }
        if (!c.waits) {
            ASSERT_TRUE(waitForLog(dir, "TCP/IP порт открыт", 10000)) << c.what;
        }
        EXPECT_EQ(p.state(), QProcess::Running) << c.what;
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000)) << c.what;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(p.exitCode(), 0) << c.what << ": a stop asked for is no failure";
        EXPECT_EQ(readLog(dir).contains("Вызвано принудительное завершение службы"), c.waits)
            << c.what;
        if (c.anotherService) {
            first.terminate();
            ASSERT_TRUE(first.waitForFinished(10000));
            EXPECT_EQ(first.exitCode(), 0);
        }
    }
}

TEST(ServiceProcess, HelpShowsTheSwitchAsOptionalAndTheExitStatuses) {
    QProcess p;
    p.start(SECRETARYD_PATH, {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    // The first line names the program as it was started.
    EXPECT_TRUE(help.section('\n', 0, 0).endsWith(" [options] [install|uninstall|start]"))
        << help.toStdString();
    EXPECT_TRUE(help.contains("Exit status: 0")) << help.toStdString();
}
