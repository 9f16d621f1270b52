#include "db/service_database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "db/sql_server_link.h"
#include "host/secretary_service.h"
#include "host/service_config.h"
#include "host/service_log.h"
#include "time/clock.h"

namespace {

// Moves a manual clock forward in small steps on its own thread, so that the
// start-up's waits pass in a few real milliseconds.
class ClockDriver {
public:
    explicit ClockDriver(ManualClock& clock)
        : thread_([this, &clock] {
              while (!done_.load()) {
                  clock.advance(5);
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    ~ClockDriver() {
        done_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Nothing listens on port 1 of this machine: every attempt is refused at once.
const QByteArray kUnreachable =
    "MS_SQL=1\nTCP_IP_PORT=0\nWin_NT_Authorize=0\nADO_Login=sa\nADO_Password=S3cr3t;pw\n"
    "ADO_Server_SQL_Name=\"127.0.0.1,1\"\nADO_SQL_DB_Name=Secretary\nADO_Connect_TimeOut=500\n";

class SqlServerStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(&clock_);
        ServiceLog::instance().setFolder(dir_.path());
    }
    void TearDown() override {
        ServiceLog::instance().setFolder(QString());
        Clock::install(nullptr);
    }
    void writeConfig(const QByteArray& text) {
        QFile f(dir_.filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[General]\n" + text);
    }
    QString log() const {
        QFile f(dir_.filePath("service.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    int argc_ = 1;
    char arg0_[16] = "secretaryd";
    char* argv_[1] = {arg0_};
    QCoreApplication app_{argc_, argv_};
    ManualClock clock_;
    QTemporaryDir dir_;
};

TEST_F(SqlServerStartTest, UnreachableServerGivesUpWithinTheTimeOutAndNeverLogsThePassword) {
    writeConfig(kUnreachable);
    ServiceConfig config(dir_.path());
    SqlServerLink link("unreachable", dir_.path() + "/");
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
    EXPECT_GT(spent, 500);
    EXPECT_LE(spent, 500 + 250);

    const QString text = log();
    EXPECT_TRUE(
        text.contains("  Функция/процедура: ServiceExecute:TryConnectSQLServer\r\n"
                      "  Вх. парамерты: Авторизация Win, SQL сервер, имя БД, логин, "
                      "пароль\r\n  Сообщение: False, 127.0.0.1,1, Secretary, sa, ***\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Время ожидания подключения к SQL серверу\r\n  Сообщение: 500 мс."));
    EXPECT_TRUE(text.contains("Время ожидания подключения к SQL серверу вышло"));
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
    const char* keys[] = {"Win_NT_Authorize",    "ADO_Login",       "ADO_Password",
                          "ADO_Server_SQL_Name", "ADO_SQL_DB_Name", "ADO_Connect_TimeOut"};
    for (const char* key : keys) {
        QByteArray ini;
        for (const QByteArray& line : kUnreachable.split('\n')) {
            if (!line.startsWith(QByteArray(key) + "=")) {
                ini += line + "\n";
            }
        }
        writeConfig(ini);
        QFile::remove(dir_.filePath("service.log"));
        ServiceConfig config(dir_.path());
        SqlServerLink link("missing", dir_.path() + "/");
        bool stopped = false;
        EXPECT_FALSE(link.TryConnectSQLServer(
            config, [] { return false; }, &stopped))
            << key;
        EXPECT_TRUE(log().contains(QStringLiteral("В реестре нет ключа \"%1\"").arg(key))) << key;
    }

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

TEST_F(SqlServerStartTest, ServiceFallsBackToLocalTablesForThisRunOnly) {
    writeConfig(kUnreachable);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Local Tables"));
    SecretaryService service(dir_.path());
    int rights = -1;
    bool isAdo = true;
    QObject::connect(&service, &SecretaryService::started, [&] {
        TMyQuery& q = service.MyQuery();
        q.Close();
        q.ClearSQL();
        q.AddSQL("select * from rights");
        if (q.Open()) {
            rights = q.DataSet().RecordCount();
        }
        isAdo = q.IsADO() || service.MyQuery2().IsADO();
        service.requestStop();
    });
    {
        ClockDriver driver(clock_);
        EXPECT_EQ(service.run(), 0);
    }
    EXPECT_FALSE(service.msSql());
    EXPECT_FALSE(isAdo);
    EXPECT_EQ(rights, 17);
    const QString text = log();
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Не удалось подключиться к SQL Server\r\n"
                      "  Сообщение: Автосекретарь переходит на использование Локальных "
                      "Таблиц"));
    EXPECT_FALSE(text.contains("S3cr3t"));
    // The setting is left as it was: the next start tries MS SQL Server again.
    EXPECT_EQ(ServiceConfig(dir_.path()).readBool("MS_SQL"), std::optional<bool>(true));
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
    EXPECT_FALSE(a.Open());
    EXPECT_FALSE(a.LostConnection());
    EXPECT_TRUE(db.reopenIfLost(a, b));
}

}  // namespace
