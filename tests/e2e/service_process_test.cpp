// The service binary as a process: start-up on a fresh folder, stop on SIGTERM, and what
// stops a start-up or keeps it waiting, said in one line on standard error with an exit
// status that tells a failure from a stop. A start-up never removes a prompt or a voice
// message, a wrong setting or command line runs nothing, and "install" refuses a folder
// it cannot make ready.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "harness/free_port.h"
#include "harness/messages.h"
#include "harness/wire_client.h"
#include "host/systemd_unit.h"
#include "wire/codes.h"

namespace {

QString readLog(const QString& dir) {
    QFile f(QDir(dir).filePath("service.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits until the service log holds `text`; no longer than `ms`, nor once `service` (when
// given) has ended.
bool waitForLog(const QString& dir, const QString& text, int ms, QProcess* service = nullptr) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (readLog(dir).contains(text)) {
            return true;
        }
        if (service ? service->waitForFinished(20) : (QThread::msleep(20), false)) {
            return readLog(dir).contains(text);
        }
    }
    return false;
}

void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The setting of a free port.
QByteArray portLine() {
    const quint16 port = harness::reservedPort();
    EXPECT_NE(port, 0);
    return "TCP_IP_PORT=" + QByteArray::number(port) + "\n";
}

// Settings that start: local tables on a free port, with TULPO's password for a new
// database (without it, the start that makes one says so).
QByteArray startingIni() {
    return "MS_SQL=0\n" + portLine() + "TULPO_Password=Start7\n";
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

// Every path under `dir` (but `skip`) with its permissions and a digest of its contents.
QStringList tree(const QString& dir, const QString& skip = {}) {
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skip.isEmpty() && QDir(dir).relativeFilePath(path) == skip) {
            continue;
        }
        QFile f(path);
        const QByteArray digest =
            f.open(QIODevice::ReadOnly)
                ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
                : QByteArray();
        entries << path + " " + QString::number(int(QFile::permissions(path)), 16) + " " +
                       QString::fromLatin1(digest);
    }
    entries.sort();
    return entries;
}

// Writes `statements` into the SQLite file at `path` (made when missing).
void sqlite(const QString& path, const QStringList& statements) {
    static int argc = 1;
    static char program[] = "service_process_test";
    static char* argv[] = {program, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);  // the SQLite driver is a plug-in
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlite");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& statement : statements) {
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
    }
    QSqlDatabase::removeDatabase("sqlite");
}

// `program` with `args` as a user for whom file permissions count, as they do for the
// service's own user: as root here, without the capabilities that pass over them.
std::pair<QString, QStringList> asServiceUser(const QString& program, const QStringList& args) {
    if (::geteuid() != 0) {
        return {program, args};
    }
    return {"setpriv", QStringList{"--inh-caps=-all",
                                   "--bounding-set=-dac_override,-dac_read_search", program} +
                           args};
}

// Whether a file of mode 000 is closed to asServiceUser() here.
bool permissionsCount() {
    QTemporaryDir dir;
    const QString file = dir.filePath("closed");
    write(file, "x");
    QFile::setPermissions(file, {});
    const auto [program, args] = asServiceUser("cat", {file});
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0;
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

// A service run on `dir` until its port is open, then stopped; its standard error.
QString runUntilListening(const QString& dir) {
    QProcess p;
    p.start(SECRETARYD_PATH, {"--dir", dir});
    EXPECT_TRUE(p.waitForStarted(5000));
    const bool listening = waitForLog(dir, "TCP/IP порт открыт", 20000, &p);
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString said = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(listening) << said.toStdString() << readLog(dir).toStdString();
    return said;
}

// A service run on `dir` until its port is open, then killed (as a crash ends it).
void killWhenListening(const QString& dir) {
    QProcess p;
    p.start(SECRETARYD_PATH, {"--dir", dir});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(waitForLog(dir, "TCP/IP порт открыт", 20000, &p)) << readLog(dir).toStdString();
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
}

}  // namespace

TEST(ServiceProcess, StopsOnSigtermWithTheStopSequence) {
    QTemporaryDir dir;
    prepare(dir.path(), startingIni(), true);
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
        int exitCode;
        QString said;              // "{dir}" becomes the folder
        bool untouched = true;     // nothing in the folder changes but the service log
        bool permissions = false;  // needs file permissions to count (see asServiceUser)
    };
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    const QString takenPort = QString::number(taken.serverPort());
    const QString file = QStringLiteral("secretaryd: {dir}/SecretaryVelmor.ini: ");
    const QString portRange = QStringLiteral(" is not a port number from 1001 to 65535");
    const std::vector<Case> cases = {
        {"empty folder",
         {},
         false,
         {},
         1,
         "secretaryd: no settings file {dir}/SecretaryVelmor.ini"},
        {"no MS_SQL",
         "TCP_IP_PORT=21234\n",
         true,
         {},
         1,
         file + "MS_SQL is missing; it must be 0 or 1"},
        {"MS_SQL not a number",
         "MS_SQL=local\nTCP_IP_PORT=21234\n",
         true,
         {},
         1,
         file + "MS_SQL=local is not 0 or 1"},
        {"MS_SQL=2", "MS_SQL=2\nTCP_IP_PORT=21234\n", true, {}, 1, file + "MS_SQL=2 is not 0 or 1"},
        {"no TCP_IP_PORT",
         "MS_SQL=0\n",
         true,
         {},
         1,
         file + "TCP_IP_PORT is missing; it must be a port number from 1001 to 65535"},
        {"port 0", "MS_SQL=0\nTCP_IP_PORT=0\n", true, {}, 1, file + "TCP_IP_PORT=0" + portRange},
        {"port -5", "MS_SQL=0\nTCP_IP_PORT=-5\n", true, {}, 1, file + "TCP_IP_PORT=-5" + portRange},
        {"port 99999",
         "MS_SQL=0\nTCP_IP_PORT=99999\n",
         true,
         {},
         1,
         file + "TCP_IP_PORT=99999" + portRange},
        {"port 1000",
         "MS_SQL=0\nTCP_IP_PORT=1000\n",
         true,
         {},
         1,
         file + "TCP_IP_PORT=1000" + portRange},
        {"flash time the settings page refuses",
         "MS_SQL=0\nTCP_IP_PORT=21234\nFlashTime=5000\n",
         true,
         {},
         1,
         file + "FlashTime=5000 is not a flash time from 100 to 990 ms"},
        // Anyone who reaches the port would log in as TULPO with no password at all.
        {"TULPO's password empty",
         "MS_SQL=0\nTCP_IP_PORT=21234\nTULPO_Password=\n",
         true,
         {},
         1,
         file + "TULPO_Password is empty; it is the password of the built-in login TULPO"},
        {"the settings file a folder",
         {},
         true,
         [](const QString& dir) { ASSERT_TRUE(QDir(dir).mkdir("SecretaryVelmor.ini")); },
         1,
         file + "is a folder, not a file"},
        {"the settings file closed to the service's user", startingIni(), true,
         [](const QString& dir) {
             ASSERT_TRUE(QFile::setPermissions(QDir(dir).filePath("SecretaryVelmor.ini"), {}));
         },
         1, file + "cannot be read: Permission denied", true, true},
        {"the settings file empty",
         {},
         true,
         [](const QString& dir) { write(QDir(dir).filePath("SecretaryVelmor.ini"), {}); },
         1,
         file + "is empty"},
        {"300 random bytes for settings",
         {},
         true,
         [](const QString& dir) {
             QByteArray bytes(300, '\0');
             QRandomGenerator random(51);
             for (char& b : bytes) {
                 b = char(1 + random.bounded(255));  // no NUL: every line is looked at
             }
             write(QDir(dir).filePath("SecretaryVelmor.ini"), bytes);
         },
         1,
         file + "line 1 is no UTF-8 text"},
        {"settings saved as UTF-16",
         {},
         true,
         [](const QString& dir) {
             write(QDir(dir).filePath("SecretaryVelmor.ini"),
                   QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(
                       QStringLiteral("[General]\r\nMS_SQL=0\r\nTCP_IP_PORT=21234\r\n")));
         },
         1,
         file + "is no UTF-8 text: it holds NUL bytes (UTF-16 text does); save it as UTF-8"},
        {"a database that is not one", "MS_SQL=0\nTCP_IP_PORT=21234\n", true,
         [](const QString& dir) {
             write(QDir(dir).filePath("Local Tables/SecretaryVelmor.db"), QByteArray(8192, 'x'));
         },
         1,
         "secretaryd: cannot open the local database in {dir}/Local Tables: SecretaryVelmor.db "
         "cannot be read as a database: "},
        // Nothing of another program's database changes, not even its journal mode.
        {"another program's SQLite file", "MS_SQL=0\nTCP_IP_PORT=21234\n", true,
         [](const QString& dir) {
             sqlite(QDir(dir).filePath("Local Tables/SecretaryVelmor.db"),
                    {"create table notes (text varchar(100))", "insert into notes values ('x')"});
         },
         1,
         "secretaryd: cannot open the local database in {dir}/Local Tables: SecretaryVelmor.db "
         "is no database of this service (it has no table \"roles\"); nothing in it was "
         "changed"},
        {"the database damaged", startingIni(), true,
         [](const QString& dir) {
             runUntilListening(dir);
             QFile db(QDir(dir).filePath("Local Tables/SecretaryVelmor.db"));
             ASSERT_TRUE(db.open(QIODevice::ReadWrite));
             ASSERT_GT(db.size(), 8 * 4096);
             QByteArray bytes(512, '\0');
             QRandomGenerator random(51);
             for (char& b : bytes) {
                 b = char(random.bounded(256));
             }
             ASSERT_TRUE(db.seek(4 * 4096));  // a table's page, not the schema's
             db.write(bytes);
         },
         1,
         "secretaryd: cannot open the local database in {dir}/Local Tables: SecretaryVelmor.db "
         "is damaged (pragma quick_check: "},
        {"the database read-only for the service's user", startingIni(), true,
         [](const QString& dir) {
             runUntilListening(dir);
             ASSERT_TRUE(QFile::setPermissions(
                 QDir(dir).filePath("Local Tables/SecretaryVelmor.db"),
                 QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
         },
         1,
         "secretaryd: cannot open the local database in {dir}/Local Tables: SecretaryVelmor.db "
         "takes no write: Permission denied",
         true, true},
        // The file may be written, but not the folder its journal goes into.
        {"\"Local Tables\" read-only for the service's user", startingIni(), true,
         [](const QString& dir) {
             write(QDir(dir).filePath("Local Tables/SecretaryVelmor.db"), {});
             ASSERT_TRUE(QFile::setPermissions(QDir(dir).filePath("Local Tables"),
                                               QFileDevice::Permissions(0x5555)));
         },
         1,
         "secretaryd: cannot open the local database in {dir}/Local Tables: SecretaryVelmor.db "
         "takes no write: ",
         true, true},
        // A caller's message would be lost without a word.
        {"a bank the service's user cannot write", startingIni(), true,
         [](const QString& dir) {
             ASSERT_TRUE(QDir(dir).mkdir("Voice Mail Bank"));
             ASSERT_TRUE(QFile::setPermissions(QDir(dir).filePath("Voice Mail Bank"),
                                               QFileDevice::Permissions(0x5555)));
         },
         1, "secretaryd: cannot make a file in the folder {dir}/Voice Mail Bank: Permission denied",
         true, true},
        {"a service folder the service's user cannot write", startingIni(), true,
         [](const QString& dir) {
             ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::Permissions(0x5555)));
         },
         1, "secretaryd: cannot create {dir}/secretaryd.lock: Permission denied", true, true},
        // A service killed left its lock, and the folder was made read-only since: no other
        // service holds the folder, its lock cannot be removed.
        {"a killed service's lock in a folder the service's user cannot write", startingIni(), true,
         [](const QString& dir) {
             killWhenListening(dir);
             ASSERT_TRUE(QFileInfo::exists(QDir(dir).filePath("secretaryd.lock")));
             ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::Permissions(0x5555)));
         },
         1,
         "secretaryd: cannot take {dir}/secretaryd.lock: a running secretaryd holds it, or one "
         "that has ended left it and the folder cannot be written: Permission denied\n",
         true, true},
        // Refused before either bank is made.
        {"no Local Tables",
         "MS_SQL=0\nTCP_IP_PORT=21234\n",
         false,
         {},
         1,
         "secretaryd: no folder {dir}/Local Tables (the local database lives there)"},
        {"port taken",
         "MS_SQL=0\nTCP_IP_PORT=" + takenPort.toLatin1() + "\nTULPO_Password=Start7\n",
         true,
         {},
         1,
         "secretaryd: cannot listen on TCP port " + takenPort +
             " (TCP_IP_PORT in {dir}/SecretaryVelmor.ini): ",
         false},
    };
    const bool permissions = permissionsCount();
    for (const Case& c : cases) {
        if (c.permissions && !permissions) {
            std::printf("skipped \"%s\": file permissions cannot be made to count here\n", c.what);
            continue;
        }
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        prepare(dir, c.ini, c.localTables);
        if (c.more) {
            c.more(dir);
        }
        const QStringList before = tree(dir, "service.log");
        QProcess p;
        const auto [program, args] = asServiceUser(SECRETARYD_PATH, {"--dir", dir});
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.what;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.what;
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.contains(QString(c.said).replace("{dir}", dir)))
            << c.what << ": " << said.toStdString();
        EXPECT_EQ(said.count('\n'), 1) << c.what << ": " << said.toStdString();
        if (c.untouched) {
            EXPECT_EQ(tree(dir, "service.log").join('\n').toStdString(),
                      before.join('\n').toStdString())
                << c.what;
        }
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7700));  // to be removed
    }
}

// The value is everything after the first "=": a comma is no list, and the built-in login
// takes the password as the file has it.
TEST(ServiceProcess, TulposPasswordIsReadAsWrittenAndLogsIn) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const quint16 port = harness::reservedPort();
    ASSERT_NE(port, 0);
    prepare(dir,
            "MS_SQL=0\nTCP_IP_PORT=" + QByteArray::number(port) + "\nTULPO_Password=Secret,Word7\n",
            true);
    QProcess service;
    service.start(SECRETARYD_PATH, {"--dir", dir});
    ASSERT_TRUE(service.waitForStarted(5000));
    ASSERT_TRUE(waitForLog(dir, "TCP/IP порт открыт", 20000, &service))
        << readLog(dir).toStdString();
    for (const auto& [password, taken] : {std::pair{QStringLiteral("Secret,Word7"), true},
                                          {QStringLiteral("Secret"), false},
                                          {QString(), false}}) {
        harness::WireClient console;
        ASSERT_TRUE(console.connectTo(port));
        EXPECT_EQ(harness::reply::isSuccess(console.login("TULPO", password), rqAuthorize), taken)
            << password.toStdString();
    }
    service.terminate();
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitCode(), 0);
}

TEST(ServiceProcess, ASecondServiceOnAFolderInUseEndsAtOnceAndTheFirstGoesOn) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    prepare(dir, startingIni(), true);
    QProcess first;
    first.start(SECRETARYD_PATH, {"--dir", dir});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitForLog(dir, "TCP/IP порт открыт", 20000)) << readLog(dir).toStdString();
    const QString log = readLog(dir);

    QProcess second;
    second.start(SECRETARYD_PATH, {"--dir", dir});
    // It does not wait for anything: it ends while the first one still runs.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()),
              "secretaryd: another running secretaryd holds " + dir +
                  "/secretaryd.lock: the folder is in use\n");
    EXPECT_EQ(readLog(dir), log);  // the first one's log is left alone

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(first.readAllStandardError().toStdString(), "");
}

TEST(ServiceProcess, StartUpsThatGoOnSayWhatIsWrongAndAStopIsNoFailure) {
    struct Case {
        const char* what;
        QByteArray recorder;  // velmor-sim.json, when not empty
        QStringList said;     // "{dir}" becomes the folder
        QByteArray ini;
        bool waits = true;  // for the recorder, until stopped; else it runs
        QStringList logged = {};
    };
    const std::vector<Case> cases = {
        {"recorder configuration malformed",
         "not json",
         {"secretaryd: no simulated recorder: velmor-sim.json: "},
         startingIni()},
        // Nothing listens on port 1 here: every attempt is refused at once.
        {"MS SQL Server unreachable",
         {},
         {"secretaryd: MS SQL Server cannot be used (service.log says why); this run works on "
          "the local tables\n"},
         "MS_SQL=1\n" + portLine() +
             "Win_NT_Authorize=0\nADO_Login=sa\nADO_Password=pw\n"
             "ADO_Server_SQL_Name=\"127.0.0.1,1\"\nADO_SQL_DB_Name=Secretary\n"
             "ADO_Connect_TimeOut=500\n",
         false},
        // Nothing is read from a misspelt name or from another section; a new database
        // then gets TULPO's well-known password.
        {"names that are no setting, and no TULPO_Password for a new database",
         {},
         {"secretaryd: {dir}/SecretaryVelmor.ini line 4: TULPO_Pasword is no setting of the "
          "service; the line is ignored\n",
          "secretaryd: {dir}/SecretaryVelmor.ini line 6: FlashTime is under [Other], where the "
          "service reads nothing; the line is ignored\n",
          "secretaryd: {dir}/SecretaryVelmor.ini gives no TULPO_Password: the new database's "
          "built-in login TULPO has the well-known password \"tulpo\"; change it at the first "
          "login\n"},
         "MS_SQL=0\n" + portLine() + "TULPO_Pasword=Secret7\n[Other]\nFlashTime=300\n",
         false,
         {"Файл настроек SecretaryVelmor.ini, строка 4: \"TULPO_Pasword\" - не параметр службы; "
          "строка не учитывается",
          "Файл настроек SecretaryVelmor.ini, строка 6: \"FlashTime\" в разделе [Other], служба "
          "его не читает; строка не учитывается",
          "В реестре нет ключа \"TULPO_Password\": база данных создана заново, пароль "
          "встроенного пользователя TULPO - \"tulpo\""}},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString dir = QDir(tmp.path()).absolutePath();
        prepare(dir, c.ini, true);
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
        for (const QString& line : c.logged) {
            EXPECT_TRUE(readLog(dir).contains(line)) << c.what << ": " << line.toStdString();
        }
        EXPECT_EQ(p.state(), QProcess::Running) << c.what;
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000)) << c.what;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(p.exitCode(), 0) << c.what << ": a stop asked for is no failure";
        EXPECT_EQ(readLog(dir).contains("Вызвано принудительное завершение службы"), c.waits)
            << c.what;
    }
}

TEST(ServiceProcess, AStartUpNeverRemovesAPromptOrAVoiceMessage) {
    const QString audio = QStringLiteral("Audio Files Bank");
    const QString voice = QStringLiteral("Voice Mail Bank");
    // Files of both banks as a site has them: made prompts, voice messages, a prompt word and
    // an upload cut short.
    const QStringList older = {audio + "/Audio_File_00000000A1.wav",
                               voice + "/VoiceMail_IVANOV_30_01_2026-9_05_07_0000ABCD.wav"};
    const QStringList newer = {audio + "/Audio_File_00000000B2.wav",
                               voice + "/VoiceMail_IVANOV_31_01_2026-18_40_00_00001234.wav",
                               voice + "/VoiceMail_ПЕТРОВ_31_01_2026-19_00_00_00005678.wav"};
    const QString word = audio + "/двадцать.wav";
    // An administrator's copies beside a prompt (some named as older versions named their
    // unfinished uploads): never the service's to remove.
    const QStringList copies = {audio + "/Audio_File_00000000A1.wav.backup",
                                audio + "/.Audio_File_00000000C3.wav.secretaryd-unfinished-Ab3xY9",
                                audio + "/Audio_File_00000000A1.wav.before",
                                audio + "/Audio_File_00000000A1.wav.2026v1",
                                audio + "/Audio_File_00000000C3.wav.Ab3xY9",
                                audio + "/.Audio_File_00000000C3.wav.new-draft1",
                                audio + "/.secretaryd-uploads/Audio_File_00000000C3.wav"};
    // What an upload a crash cut short leaves: the service's own.
    const QString upload = audio + "/.Audio_File_00000000C3.wav.secretaryd-unfinished-0";
    const QString db = QStringLiteral("Local Tables/SecretaryVelmor.db");

    // Rows for these files, written as the service writes them.
    static int argc = 1;
    static char program[] = "service_process_test";
    static char* argv[] = {program, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);  // the SQLite driver is a plug-in
    }
    const auto addRows = [](const QString& database, const QStringList& files) {
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase("QSQLITE", "rows");
            sql.setDatabaseName(database);
            ASSERT_TRUE(sql.open());
            QSqlQuery q(sql);
            for (const QString& file : files) {
                const QString name = file.section('/', 1);
                ASSERT_TRUE(
                    name.startsWith("Audio_File_")
                        ? q.exec("insert into AudioFiles values ('" + name + "', 'a.wav', 1)")
                        : q.exec("insert into voicemail (usercode, filename) values (1, '" + name +
                                 "')"));
            }
        }
        QSqlDatabase::removeDatabase("rows");
    };

    struct Case {
        const char* what;
        // Makes the database, given the folder, before the files are put in.
        std::function<void(const QString& dir)> database;
        QStringList inPlace;   // after the start-up
        QStringList setAside;  // moved to "Files Not In Database/<start>/"
        QString said;          // on standard error; "{dir}" becomes the folder
    };
    const QString newDatabase =
        "secretaryd: {dir}/Local Tables/SecretaryVelmor.db was missing or empty and is made "
        "anew, while the audio banks hold 2 prompts and 3 voice messages that it does not "
        "name: they are left in place and named in service.log; restore the database from its "
        "backup to get their rows back\n";
    const std::vector<Case> cases = {
        {"no database file",
         [](const QString&) {},
         older + newer + copies + QStringList{word},
         {},
         newDatabase},
        {"an empty database file",
         [&](const QString& dir) { write(QDir(dir).filePath(db), {}); },
         older + newer + copies + QStringList{word},
         {},
         newDatabase},
        // The backup named the older files; the newer ones came after it.
        {"a restore of last night's backup",
         [&](const QString& dir) {
             runUntilListening(dir);
             addRows(QDir(dir).filePath(db), older);
             ASSERT_TRUE(QFile::copy(QDir(dir).filePath(db), QDir(dir).filePath("backup.db")));
             addRows(QDir(dir).filePath(db), newer);
             ASSERT_TRUE(QFile::remove(QDir(dir).filePath(db)));
             ASSERT_TRUE(QFile::rename(QDir(dir).filePath("backup.db"), QDir(dir).filePath(db)));
         },
         older + copies + QStringList{word}, newer,
         "secretaryd: 3 prompts and voice messages that the database does not name are moved to "
         "{dir}/Files Not In Database/"},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        prepare(dir, startingIni(), true);
        c.database(dir);
        for (const QString& file : older + newer + copies + QStringList{word, upload}) {
            ASSERT_TRUE(QDir(dir).mkpath(QFileInfo(file).path()));
            write(QDir(dir).filePath(file), "RIFF " + file.toUtf8());
        }
        QFile::remove(QDir(dir).filePath("service.log"));

        const QString said = runUntilListening(dir);
        EXPECT_TRUE(said.startsWith(QString(c.said).replace("{dir}", dir)))
            << c.what << ": " << said.toStdString();
        EXPECT_EQ(said.count('\n'), 1) << c.what << ": " << said.toStdString();
        const QString log = readLog(dir);
        const QDir aside(QDir(dir).filePath("Files Not In Database"));
        const QStringList starts = aside.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(starts.size(), c.setAside.isEmpty() ? 0 : 1) << c.what;
        for (const QString& file : c.inPlace) {
            QFile f(QDir(dir).filePath(file));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << c.what << ": " << file.toStdString();
            EXPECT_EQ(f.readAll(), "RIFF " + file.toUtf8()) << c.what;
        }
        for (const QString& file : c.setAside) {
            EXPECT_FALSE(QFile::exists(QDir(dir).filePath(file))) << c.what;
            QFile f(aside.filePath(starts.value(0) + "/" + file));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << c.what << ": " << file.toStdString();
            EXPECT_EQ(f.readAll(), "RIFF " + file.toUtf8()) << c.what;
        }
        for (const QString& file : older + newer + copies + QStringList{word, upload}) {
            if (!c.inPlace.contains(file) && !c.setAside.contains(file)) {
                // Only the service's own unfinished file goes.
                EXPECT_EQ(file, upload) << c.what;
                EXPECT_FALSE(QFile::exists(QDir(dir).filePath(file))) << c.what;
            }
        }
        // However often the service starts.
        for (int start = 2; start <= 3; ++start) {
            QFile::remove(QDir(dir).filePath("service.log"));
            runUntilListening(dir);
            for (const QString& file : copies) {
                EXPECT_TRUE(QFile::exists(QDir(dir).filePath(file)))
                    << c.what << ", start " << start << ": " << file.toStdString();
            }
        }
        for (const QString& file : older + newer) {
            if (!c.inPlace.contains(file) || c.setAside.isEmpty()) {
                EXPECT_TRUE(log.contains(file.section('/', 1)))
                    << c.what << ": " << file.toStdString() << " is not named in the log";
            }
        }
    }
}

TEST(ServiceProcess, AWrongCommandLineShowsTheUsageAndRunsNothing) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    prepare(dir, startingIni(), true);
    const QStringList before = tree(dir);
    const std::pair<QStringList, QString> cases[] = {
        {{"instal", "--dir", dir}, "secretaryd: not a switch: instal"},
        {{"install", "start", "--dir", dir}, "secretaryd: not a switch: install start"},
        {{"--dir", dir, dir}, "secretaryd: not a switch: " + dir},
        {{"--bogus", "--dir", dir}, "secretaryd: Unknown option 'bogus'."},
        {{"--dir"}, "secretaryd: Missing value after '--dir'."},
        {{}, "secretaryd: --dir DIR is required (the service folder)."},
        {{"install"}, "secretaryd: --dir DIR is required (the service folder)."},
        {{"install", dir},
         "secretaryd: --dir is missing before " + dir +
             ": the service folder is given as install --dir DIR."},
    };
    for (const auto& [args, reason] : cases) {
        const std::string what = args.join(' ').toStdString();
        QProcess p;
        p.start(SECRETARYD_PATH, args);
        ASSERT_TRUE(p.waitForFinished(10000)) << what;
        EXPECT_EQ(p.exitCode(), 2) << what;
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.startsWith(reason + "\n\nUsage: ")) << what << ": " << said.toStdString();
        EXPECT_TRUE(said.contains("[install|uninstall|start]")) << what;
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "") << what;
        EXPECT_EQ(tree(dir), before) << what << ": something ran";
    }
}

TEST(ServiceProcess, InstallRefusesAFolderItCannotMakeReadyAndInstallsNothing) {
    // Run as an unprivileged user where the test has the privileges to install: whatever
    // goes wrong, nothing is installed on this machine.
    QStringList asUser;
    const bool root = ::geteuid() == 0;
    if (root) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty()) {
            GTEST_SKIP() << "setpriv is needed to run install without privileges";
        }
        asUser = {"--reuid=65534", "--regid=65534", "--clear-groups", SECRETARYD_PATH};
    }
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> make;
        QString said;       // "{folder}" becomes the folder
        QString folder;     // a folder of this machine's; empty: a new one in a temporary folder
        bool there = true;  // the machine's folder is an empty one, else not there at all
    };
    const auto nothing = [](const QString&) {};
    const QString programProblem =
        systemd_unit::sandboxProblem(QFileInfo(SECRETARYD_PATH).canonicalFilePath());
    const QString notRoot =
        programProblem.isEmpty()
            ? "secretaryd: install needs root (it creates the user secretaryd, hands it the "
              "folder and writes the systemd unit): run it with sudo; nothing was installed.\n"
            : "secretaryd: The program " + programProblem +
                  "; nothing was installed (put the programs elsewhere, such as /opt/velmor).\n";
    const QString systemFolder =
        "secretaryd: {folder} is an empty folder among the system's own: it may be another's, "
        "and is not handed to the service's user.";
    const std::vector<Case> cases = {
        {"a folder of other files",
         [](const QString& folder) {
             ASSERT_TRUE(QDir().mkpath(folder));
             write(QDir(folder).filePath("index.html"), "<html/>");
         },
         "secretaryd: {folder} holds files but no settings file {folder}/SecretaryVelmor.ini: it "
         "is no service folder, and nothing was installed"},
        {"settings the service refuses",
         [](const QString& folder) {
             ASSERT_TRUE(QDir().mkpath(folder));
             write(QDir(folder).filePath("SecretaryVelmor.ini"),
                   "[General]\nMS_SQL=0\nTCP_IP_PORT=80\n");
         },
         "secretaryd: {folder}/SecretaryVelmor.ini: TCP_IP_PORT=80 is not a port number from "
         "1001 to 65535: the service would not start; nothing was installed."},
        // Empty folders of the system that an exact list of them never held.
        {"the mail spool", nothing, systemFolder, "/var/mail"},
        {"a folder of the system's programs", nothing, systemFolder, "/usr/local/sbin"},
        // The unit's private /tmp would hide it from the service.
        {"a new folder under the temporary folder /tmp", nothing,
         "secretaryd: The service folder {folder} is under /tmp, which the unit's PrivateTmp=yes "
         "hides from the service; nothing was installed (name a folder elsewhere, such as "
         "/srv/secretary).\n"},
        // Said before anything is made, not after a minute of prompt words and a chown (after
        // the check of the program's own place, which refuses a build under /tmp first).
        {"a new folder, by a user who is not root", nothing, notRoot,
         "/srv/secretary-install-test-" + QString::number(QCoreApplication::applicationPid()),
         false},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp(QStringLiteral("/tmp/install-XXXXXX"));
        ASSERT_TRUE(QFile::setPermissions(tmp.path(), QFileDevice::Permissions(0x7755)));
        const QString folder = c.folder.isEmpty() ? tmp.filePath("secretary") : c.folder;
        if (!c.folder.isEmpty() && (c.there ? !(QFileInfo(folder).isDir() && QDir(folder).isEmpty())
                                            : QFileInfo::exists(folder))) {
            std::printf("skipped \"%s\": %s is %s here\n", c.what, qPrintable(folder),
                        c.there ? "no empty folder" : "there");
            continue;
        }
        c.make(folder);
        QDirIterator files(folder, QDir::Files);
        while (files.hasNext()) {
            QFile::setPermissions(files.next(), QFileDevice::Permissions(0x6644));
        }
        // The folder itself, its owner and permissions, and what is in it.
        const auto state = [&folder] {
            const QFileInfo info(folder);
            return tree(folder) << QString("%1 %2 %3 %4")
                                       .arg(info.exists())
                                       .arg(info.ownerId())
                                       .arg(info.groupId())
                                       .arg(int(info.permissions()), 0, 16);
        };
        const QStringList before = state();
        QProcess p;
        const QStringList args = {"install", "--dir", folder};
        p.start(root ? QStringLiteral("setpriv") : QStringLiteral(SECRETARYD_PATH), asUser + args);
        ASSERT_TRUE(p.waitForFinished(60000)) << c.what;
        EXPECT_EQ(p.exitCode(), 1) << c.what;
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.startsWith(QString(c.said).replace("{folder}", folder)))
            << c.what << ": " << said.toStdString();
        EXPECT_EQ(state(), before) << c.what;
    }
}

// "uninstall" by a user who is not root says it needs root before it does anything; run by
// root where no unit is installed, it says there was nothing to remove and succeeds, as what
// was asked for holds.
TEST(ServiceProcess, UninstallSaysItNeedsRootAndWhenThereIsNothingToRemove) {
    const QString unit = "/etc/systemd/system/SecretaryVelmor.service";
    const bool root = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    struct Case {
        const char* what;
        bool asRoot;
        int exitCode;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {"a user who is not root", false, 1, "",
         "secretaryd: uninstall needs root (it stops the service and removes the systemd unit " +
             unit + "): run it with sudo; nothing was removed.\n"},
        {"root, with no unit installed", true, 0,
         "There is no unit " + unit + ": nothing was installed, nothing was removed.\n", ""},
    };
    for (const Case& c : cases) {
        if (c.asRoot && (!root || QFileInfo(unit).exists() || QFileInfo(unit).isSymLink())) {
            std::printf("skipped \"%s\": not root, or a unit is installed here\n", c.what);
            continue;
        }
        if (!c.asRoot && root && setpriv.isEmpty()) {
            std::printf("skipped \"%s\": setpriv is needed to drop root\n", c.what);
            continue;
        }
        QProcess p;
        if (!c.asRoot && root) {
            p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", SECRETARYD_PATH,
                              "uninstall"});
        } else {
            p.start(SECRETARYD_PATH, {"uninstall"});
        }
        ASSERT_TRUE(p.waitForFinished(30000)) << c.what;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.what;
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), c.out) << c.what;
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), c.err) << c.what;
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
