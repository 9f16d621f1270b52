#pragma once
// A service folder for the tests of the service's start-up: its settings file, its
// service log and the application object; for MS SQL Server, settings that point at a
// server that cannot be reached and a manual clock that a helper thread moves on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "log/service_log.h"
#include "time/clock.h"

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
inline const QByteArray kUnreachable =
    "MS_SQL=1\nTCP_IP_PORT=21234\nWin_NT_Authorize=0\nADO_Login=sa\nADO_Password=S3cr3t;pw\n"
    "ADO_Server_SQL_Name=\"127.0.0.1,1\"\nADO_SQL_DB_Name=Secretary\nADO_Connect_TimeOut=500\n";

class ServiceFolderTest : public ::testing::Test {
protected:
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
    QTemporaryDir dir_;
};

class SqlServerStartTest : public ServiceFolderTest {
protected:
    void SetUp() override {
        Clock::install(&clock_);
        ServiceLog::instance().setFolder(dir_.path());
    }
    void TearDown() override {
        ServiceLog::instance().setFolder(QString());
        Clock::install(nullptr);
    }

    ManualClock clock_;
};
