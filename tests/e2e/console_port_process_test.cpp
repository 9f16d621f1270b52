// The console port of the real secretaryd process where the system lets it open fewer files
// than its places need (a unit or a shell with a low limit of open files): it takes fewer
// connections, says so in its log, and never stops taking connections for want of a
// descriptor.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "harness/free_port.h"
#include "harness/messages.h"
#include "harness/service_process.h"
#include "harness/wire_client.h"
#include "wire/codes.h"

using namespace harness;

namespace {

TEST(ConsolePortProcess, AFewerFilesLimitGivesFewerPlacesAndTheServiceGoesOnAccepting) {
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    ASSERT_FALSE(prlimit.isEmpty()) << "prlimit (util-linux) is needed";
    QTemporaryDir dir;
    const quint16 port = reservedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(makeServiceFolder(dir.path(), port));
    QProcess service;
    // 400 open files at most, soft and hard: room for 144 connections beside the service's own.
    service.start(prlimit, {"--nofile=400:400", "--", SECRETARYD_PATH, "--dir", dir.path()});
    ASSERT_TRUE(service.waitForStarted(5000));
    ASSERT_TRUE(waitForServiceLog(dir.path(), QStringLiteral("TCP/IP порт открыт"), service))
        << serviceLog(dir.path()).toStdString();
    EXPECT_TRUE(serviceLog(dir.path())
                    .contains(QStringLiteral(
                        "Система разрешает службе открыть 400 файлов: соединений без входа в "
                        "систему не больше 72, вошедших в систему не больше 72")));

    // More connections than the limit of open files, each from an address of its own: those
    // past the places are closed at once.
    std::vector<std::unique_ptr<WireClient>> crowd;
    for (int i = 0; i < 450; ++i) {
        crowd.push_back(std::make_unique<WireClient>(20000));
        ASSERT_TRUE(crowd.back()->connectTo(port, QStringLiteral("127.0.0.1"),
                                            QStringLiteral("127.0.4.%1").arg(i % 250 + 1)))
            << i;
    }
    int closed = 0;
    for (auto& c : crowd) {
        c->setTimeout(100);
        closed += c->waitClosed() ? 1 : 0;
    }
    EXPECT_GE(closed, 450 - 72);
    crowd.clear();
    // The port still takes connections: a console logs in.
    WireClient console(20000);
    QElapsedTimer t;
    t.start();
    QByteArray reply;
    while (t.elapsed() < 20000 && !reply::isSuccess(reply, rqAuthorize)) {
        if (console.connectTo(port)) {
            reply = console.login("TULPO", "tulpo");
        }
        if (!reply::isSuccess(reply, rqAuthorize)) {
            console.disconnect();
            QThread::msleep(100);
        }
    }
    EXPECT_TRUE(reply::isSuccess(reply, rqAuthorize)) << reply::describe(reply).toStdString();
    service.terminate();
    EXPECT_TRUE(service.waitForFinished(20000));
}

}  // namespace
