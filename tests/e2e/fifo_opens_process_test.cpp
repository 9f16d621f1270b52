// The service binary with a FIFO where it opens a file an administrator can place: as its
// database, the start is refused at once with what the file is; under a word a channel says by
// its exact name and under a voice message a console asks for, each is refused at once, every
// console is answered, and SIGTERM stops the service.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "files/fifo_test_util.h"
#include "harness/free_port.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/service_process.h"
#include "harness/wire_client.h"
#include "program/opcode.h"
#include "records/channel_rec.h"
#include "testing/channel_rig.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

namespace {

// A wait that only a service waiting on a FIFO runs out of.
constexpr int kHungMs = 10000;

// Ends the service when a test fails before it did, so that no service is left behind.
struct EndedAtLast {
    QProcess& service;
    ~EndedAtLast() {
        if (service.state() != QProcess::NotRunning) {
            service.kill();
            service.waitForFinished();
        }
    }
};

// Starts the service on `dir` and waits until this run has opened its port.
bool startListening(QProcess& service, const QString& dir) {
    const QString listening = QStringLiteral("TCP/IP порт открыт");
    const qsizetype before = harness::serviceLog(dir).count(listening);
    service.start(SECRETARYD_PATH, {"--dir", dir});
    QElapsedTimer t;
    t.start();
    while (service.waitForStarted(5000) && service.state() == QProcess::Running &&
           t.elapsed() < 30000) {
        if (harness::serviceLog(dir).count(listening) > before) {
            return true;
        }
        service.waitForFinished(20);
    }
    return false;
}

// Rows that no request makes, written while no service runs: a program that answers a call and
// says the counts of mailbox 123, and a voice message of `file`; the message's code.
int addProgramAndMessage(const QString& dir, const QString& file, QString* programName) {
    const QByteArray commands = buildProgram({{opBegin, {}},
                                              {opWaitRing, {"1"}},
                                              {opPickUp, {}},
                                              {opCreateVar, {"box"}},
                                              {opSetVar, {"box", "123"}},
                                              {opSayMessageCounts, {"box"}},
                                              {opEnd, {}}});
    *programName = QStringLiteral("Счётчики");
    int code = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "rows");
        db.setDatabaseName(QDir(dir).filePath("Local Tables/SecretaryVelmor.db"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare("insert into programs (name, commands) values (?, ?)"));
        q.addBindValue(*programName);
        q.addBindValue(commands);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        EXPECT_TRUE(
            q.prepare("insert into voicemail (usercode, date_time, filename, washear) values "
                      "((select code from users where login = 'TULPO'), ?, ?, 'false')"));
        q.addBindValue(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz"));
        q.addBindValue(file);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        code = q.lastInsertId().toInt();
    }
    QSqlDatabase::removeDatabase("rows");
    return code;
}

// The reply to `request`, past the channel notices a console may get at any time (a channel's
// list changed, a channel's error).
QByteArray ask(harness::WireClient& console, const QByteArray& request) {
    QByteArray m = console.request(request);
    while (harness::reply::isError(m, ntfChannelsChanged) ||
           harness::reply::isError(m, ntfChannelError)) {
        m = console.readMessage();
    }
    return m;
}

QByteArray channelRequest(int32_t code, int32_t programCode = 0) {
    QByteArray m = harness::msg::request(code);
    TChannelRec rec;
    rec.devicename = QStringLiteral("Velmor Sim");
    rec.channelhardname = QStringLiteral("CH1");
    rec.programcode = programCode;
    writeChannelRec(m, 26, rec);
    return m;
}

int programCode(harness::WireClient& console, const QString& name) {
    const QByteArray list = ask(console, harness::msg::request(rqSendPrgList));
    for (const TPrgRec& p : harness::reply::items<TPrgRec>(list, prgrec::kSize, readPrgRec)) {
        if (p.name == name) {
            return p.code;
        }
    }
    return 0;
}

}  // namespace

TEST(FifoOpensProcess, ADatabaseThatIsAFifoRefusesTheStartAtOnce) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    ASSERT_TRUE(harness::makeServiceFolder(dir, harness::reservedPort()));
    ASSERT_TRUE(makeFifo(QDir(dir).filePath("Local Tables/SecretaryVelmor.db")));
    QProcess service;
    const EndedAtLast ended{service};
    service.start(SECRETARYD_PATH, {"--dir", dir});
    ASSERT_TRUE(service.waitForFinished(kHungMs)) << "the start waits on the FIFO";
    EXPECT_EQ(service.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(service.readAllStandardError()).toStdString(),
              ("secretaryd: cannot open the local database in " + dir +
               "/Local Tables: SecretaryVelmor.db is not a regular file (a FIFO)\n")
                  .toStdString());
}

TEST(FifoOpensProcess, FifosUnderAWordAndAMessageHoldNothingAndSigtermStopsTheService) {
    harness::ensureApplication();
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const quint16 port = harness::reservedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(harness::makeServiceFolder(dir, port));
    {
        QProcess first;
        const EndedAtLast ended{first};
        ASSERT_TRUE(startListening(first, dir)) << harness::serviceLog(dir).toStdString();
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(kHungMs));
    }
    QString program;
    const int message = addProgramAndMessage(dir, QStringLiteral("message.wav"), &program);
    ASSERT_GT(message, 0);
    ASSERT_TRUE(makeFifo(QDir(dir).filePath("Audio Files Bank/CountNewMsg.wav")));
    ASSERT_TRUE(makeFifo(QDir(dir).filePath("Voice Mail Bank/message.wav")));

    QProcess service;
    const EndedAtLast ended{service};
    ASSERT_TRUE(startListening(service, dir)) << harness::serviceLog(dir).toStdString();
    harness::WireClient console(kHungMs);
    harness::WireClient other(kHungMs);
    for (harness::WireClient* c : {&console, &other}) {
        ASSERT_TRUE(c->connectTo(port));
        ASSERT_TRUE(harness::reply::isSuccess(c->login("TULPO", "tulpo"), rqAuthorize));
    }
    const int code = programCode(console, program);
    ASSERT_GT(code, 0);
    ASSERT_TRUE(harness::reply::isSuccess(ask(console, channelRequest(rqSetChannelPrg, code)),
                                          rqSetChannelPrg));
    ASSERT_TRUE(
        harness::reply::isSuccess(ask(console, channelRequest(rqStartThread)), rqStartThread));

    // A ring before the program waits for one is not heard: the caller rings again.
    const QString refused = QStringLiteral("Not a regular file (a FIFO)");
    QElapsedTimer t;
    t.start();
    while (!harness::serviceLog(dir).contains(refused) && t.elapsed() < 20000) {
        QProcess ring;
        ring.start(VELMOR_SIM_PATH, {"--dir", dir, "ring", "CH1", "--rings", "1"});
        ASSERT_TRUE(ring.waitForFinished(kHungMs));
        service.waitForFinished(500);
    }
    EXPECT_TRUE(harness::serviceLog(dir).contains(
        refused + "\r" + QDir(dir).filePath("Audio Files Bank/CountNewMsg.wav")))
        << harness::serviceLog(dir).right(3000).toStdString();

    // More requests for the message than the service has reply workers: each is answered.
    QByteArray chunk = harness::msg::request(rqSendChunkVcMail);
    wire::putI32(chunk, 26, message);
    wire::putI32(chunk, 53, 1024);
    for (int i = 0; i < 4; ++i) {
        const QByteArray r = ask(console, chunk);
        EXPECT_TRUE(harness::reply::isError(r, errNoAudioFile))
            << i << ": " << harness::reply::describe(r).toStdString();
    }
    const QByteArray list = ask(other, harness::msg::request(rqSendVcMailList));
    EXPECT_TRUE(harness::reply::isSuccess(list, rqSendVcMailList))
        << harness::reply::describe(list).toStdString();

    service.terminate();
    ASSERT_TRUE(service.waitForFinished(kHungMs)) << "SIGTERM is not heard";
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);
}
