// The service binary as a process: start-up on a fresh folder, stop on SIGTERM.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

}  // namespace

TEST(ServiceProcess, StopsOnSigtermWithTheStopSequence) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nMS_SQL=0\nTCP_IP_PORT=0\n");
    }
    QDir(dir.path()).mkdir("Local Tables");
    QProcess p;
    p.start(SECRETARYD_PATH, {"--dir", dir.path()});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(waitForLog(dir.path(), "TCP/IP порт открыт", 10000))
        << readLog(dir.path()).toStdString();
    QThread::msleep(100);
    p.terminate();  // SIGTERM
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(readLog(dir.path()).contains(" --< !!! КОНЕЦ !!! >-- "));
}

TEST(ServiceProcess, WithoutPortSettingLogsAndExits) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nMS_SQL=0\n");
    }
    QDir(dir.path()).mkdir("Local Tables");
    QProcess p;
    p.start(SECRETARYD_PATH, {"--dir", dir.path()});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(readLog(dir.path()).contains("В реестре нет ключа \"TCP_IP_PORT\""));
}

TEST(ServiceProcess, NoFolderNoLog) {
    QProcess p;
    p.start(SECRETARYD_PATH, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
}
