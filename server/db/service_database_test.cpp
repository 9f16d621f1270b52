/*
 * Tests start-up on MS SQL Server against settings that point at an unreachable server, using a
 * manual clock that only the stop check moves. The tests cover the time-out, a stop request, each
 * missing setting, a rejected database name and what reaches the log. They also check that on
 * local tables reopenIfLost answers true after a failed statement.
 */
#include "db/service_database.h"

#include <QDir>

#include "config/service_config.h"
#include "db/service_folder_test_fixture.h"
#include "db/sql_server_link.h"

namespace {

TEST_F(SqlServerStartTest, UnreachableServerGivesUpWithinTheTimeOutAndNeverLogsThePassword) {
    writeConfig(kUnreachable);
    ServiceConfig config(dir_.path());
    SqlServerLink link("unreachable", dir_.path() + "/");
    // It starts true so the check after the call shows that the attempt set it to false.
    bool stopped = true;
    // The test clock moves only while the attempt waits: each look at the stop
    // request moves it 50 ms, so a wait of 200 ms and the stop check after it take
    // 250 ms of clock time, and the attempts themselves take none.
    const int64_t start = clock_.elapsedMs();
    EXPECT_FALSE(link.TryConnectSQLServer(
        config,
        [this] {
            clock_.advance(50);
            return false;
        },
        &stopped));
    const int64_t spent = clock_.elapsedMs() - start;
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(link.isOpen());
    // ADO_Connect_TimeOut is 500 in these settings, so the attempt must outlast it, but by at most
    // one 200 ms wait and the stop check after it.
    EXPECT_GT(spent, 500);
    EXPECT_LE(spent, 500 + 250);

    const QString text = log();
    // The logged parameters show the password only as ***.
    EXPECT_TRUE(
        text.contains("  Функция/процедура: ServiceExecute:TryConnectSQLServer\r\n"
                      "  Вх. парамерты: Авторизация Win, SQL сервер, имя БД, логин, "
                      "пароль\r\n  Сообщение: False, 127.0.0.1,1, Secretary, sa, ***\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Время ожидания подключения к SQL серверу\r\n  Сообщение: 500 мс."));
    EXPECT_TRUE(text.contains("Время ожидания подключения к SQL серверу вышло"));
    // Checking for the S3cr3t prefix of S3cr3t;pw also catches a copy of the password cut at the
    // semicolon.
    EXPECT_FALSE(text.contains("S3cr3t"));
}

TEST_F(SqlServerStartTest, StopRequestEndsTheAttempt) {
    writeConfig(kUnreachable);
    ServiceConfig config(dir_.path());
    SqlServerLink link("stopping", dir_.path() + "/");
    bool stopped = false;
    EXPECT_FALSE(link.TryConnectSQLServer(
        config, [] { return true; }, &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(log().contains("Вызвано принудительное завершение службы"));
}

TEST_F(SqlServerStartTest, MissingSettingOrBadDatabaseNameEndsTheAttempt) {
    // Each round drops one of these keys from the settings and expects the log to name the missing
    // key.
    const char* keys[] = {"Win_NT_Authorize",    "ADO_Login",       "ADO_Password",
                          "ADO_Server_SQL_Name", "ADO_SQL_DB_Name", "ADO_Connect_TimeOut"};
    for (const char* key : keys) {
        QByteArray ini;
        for (const QByteArray& line : kUnreachable.split('\n')) {
            // The trailing = makes the match drop only that setting's own line.
            if (!line.startsWith(QByteArray(key) + "=")) {
                ini += line + "\n";
            }
        }
        writeConfig(ini);
        // The log is deleted before each attempt so the check sees only this attempt's messages.
        QFile::remove(dir_.filePath("service.log"));
        ServiceConfig config(dir_.path());
        SqlServerLink link("missing", dir_.path() + "/");
        bool stopped = false;
        EXPECT_FALSE(link.TryConnectSQLServer(
            config, [] { return false; }, &stopped))
            << key;
        EXPECT_TRUE(log().contains(QStringLiteral("В реестре нет ключа \"%1\"").arg(key))) << key;
    }

    // The database name is replaced by one holding a closing bracket, a semicolon and a comment
    // marker. It must be rejected, and no successful connection may be logged.
    writeConfig(QByteArray(kUnreachable).replace("=Secretary", "=\"x]; drop database y; --\""));
    QFile::remove(dir_.filePath("service.log"));
    ServiceConfig config(dir_.path());
    SqlServerLink link("badname", dir_.path() + "/");
    bool stopped = false;
    EXPECT_FALSE(link.TryConnectSQLServer(
        config, [] { return false; }, &stopped));
    EXPECT_TRUE(log().contains("Недопустимое имя БД"));
    EXPECT_FALSE(log().contains("Подключение к SQL серверу прошло успешно"));
}

TEST_F(SqlServerStartTest, LocalTablesNeverReopen) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Local Tables"));
    ServiceDatabase db(dir_.path());
    ASSERT_TRUE(db.openLocal("tulpo"));
    TMyQuery a;
    TMyQuery b;
    db.bind(a);
    db.bind(b);
    a.AddSQL("select * from no_such_table");
    // A statement on a missing table fails without setting the lost-connection flag, and on local
    // tables reopenIfLost is true regardless.
    EXPECT_FALSE(a.Open());
    EXPECT_FALSE(a.LostConnection());
    EXPECT_TRUE(db.reopenIfLost({&a, &b}));
}

}  // namespace
