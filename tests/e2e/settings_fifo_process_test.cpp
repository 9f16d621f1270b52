// The service binary with a FIFO for its settings file: its start-up is refused at once with
// the reason, and a settings save after the file was swapped for a FIFO is refused with an
// error code while the service goes on answering every console and stops when asked.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "files/fifo_test_util.h"
#include "harness/free_port.h"
#include "harness/messages.h"
#include "harness/service_process.h"
#include "harness/wire_client.h"
#include "records/settings_recs.h"
#include "wire/codes.h"

namespace {

// A wait that only a service waiting on the FIFO runs out of.
constexpr int kHungMs = 10000;

QString settingsFile(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("SecretaryVelmor.ini"));
}

}  // namespace

TEST(SettingsFifoProcess, AStartOnAFifoIsRefusedAtOnceWithTheReason) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("Local Tables")));
    ASSERT_TRUE(makeFifo(settingsFile(dir)));
    QProcess service;
    service.start(SECRETARYD_PATH, {"--dir", dir});
    ASSERT_TRUE(service.waitForFinished(kHungMs)) << "the start-up waits on the FIFO";
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 1);
    EXPECT_EQ(
        QString::fromUtf8(service.readAllStandardError()).toStdString(),
        ("secretaryd: " + settingsFile(dir) + ": is not a regular file (a FIFO)\n").toStdString());
    EXPECT_TRUE(harness::serviceLog(dir).contains(
        QStringLiteral("Файл настроек SecretaryVelmor.ini: это не обычный файл, а канал (FIFO)")));
}

TEST(SettingsFifoProcess, ASaveOverAFifoIsRefusedAndTheServiceGoesOn) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const quint16 port = harness::reservedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(harness::makeServiceFolder(dir, port));
    QProcess service;
    service.start(SECRETARYD_PATH, {"--dir", dir});
    ASSERT_TRUE(service.waitForStarted(5000));
    ASSERT_TRUE(harness::waitForServiceLog(dir, QStringLiteral("TCP/IP порт открыт"), service))
        << harness::serviceLog(dir).toStdString();

    harness::WireClient saving(kHungMs);
    harness::WireClient other(kHungMs);
    for (harness::WireClient* console : {&saving, &other}) {
        ASSERT_TRUE(console->connectTo(port));
        ASSERT_TRUE(harness::reply::isSuccess(console->login("TULPO", "tulpo"), rqAuthorize));
    }
    ASSERT_TRUE(QFile::remove(settingsFile(dir)));
    ASSERT_TRUE(makeFifo(settingsFile(dir)));

    QByteArray save = harness::msg::request(rqSetServerParams);
    writeServerParamsRec(save, 26, {port, true, 200});
    const QByteArray refused = saving.request(save);
    EXPECT_TRUE(harness::reply::isError(refused, errRegistry))
        << harness::reply::describe(refused).toStdString();
    EXPECT_TRUE(harness::reply::isSuccess(other.request(harness::msg::request(rqSendServerVer)),
                                          rqSendServerVer));
    EXPECT_TRUE(
        harness::serviceLog(dir).contains(QStringLiteral("это не обычный файл, а канал (FIFO)")))
        << harness::serviceLog(dir).toStdString();

    service.terminate();
    ASSERT_TRUE(service.waitForFinished(kHungMs)) << "SIGTERM is not heard";
    EXPECT_EQ(service.exitCode(), 0);
}
