// The real secretaryd process under a file-size limit (a shell's "ulimit -f", systemd's
// LimitFSIZE=): a prompt upload past it is a write that failed, answered and said as on a full
// disk, and the service goes on with the earlier prompt as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include "harness/free_port.h"
#include "harness/messages.h"
#include "harness/wire_client.h"
#include "wire/codes.h"

using namespace harness;

namespace {

// Room for the new database and its log, not for the large prompt.
constexpr rlim_t kLimit = 4 * 1024 * 1024;

QString readLog(const QString& dir) {
    QFile f(QDir(dir).filePath("service.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitForLog(const QString& dir, const QString& text, QProcess& service) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && service.state() == QProcess::Running) {
        if (readLog(dir).contains(text)) {
            return true;
        }
        service.waitForFinished(20);
    }
    return readLog(dir).contains(text);
}

// The prompts in the bank, without the service's own folders and hidden files.
QStringList bankFiles(const QString& dir) {
    return QDir(QDir(dir).filePath("Audio Files Bank")).entryList(QDir::Files, QDir::Name);
}

QByteArray wavFile(qsizetype samples, char value) {
    QByteArray w("RIFF");
    w += QByteArray(4, '\0');
    w += QByteArray("WAVEfmt ") + QByteArray(20, '\x01') + "data" + QByteArray(4, '\0');
    w += QByteArray(samples, value);
    wire::put<uint32_t>(w, 4, uint32_t(w.size() - 8));
    return w;
}

TEST(FileSizeLimitProcess, AnUploadPastTheLimitIsAFailedWriteAndTheServiceGoesOn) {
    QTemporaryDir dir;
    const quint16 port = reservedPort();
    ASSERT_NE(port, 0);
    {
        QFile ini(QDir(dir.path()).filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nMS_SQL=0\nTCP_IP_PORT=" + QByteArray::number(port) + "\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("Local Tables"));
    QProcess service;
    // As a shell with "ulimit -f" or a unit with LimitFSIZE= starts it: the limit, and the
    // signal as the system leaves it.
    service.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    service.start(SECRETARYD_PATH, {"--dir", dir.path()});
    ASSERT_TRUE(service.waitForStarted(5000));
    ASSERT_TRUE(waitForLog(dir.path(), QStringLiteral("TCP/IP порт открыт"), service))
        << readLog(dir.path()).toStdString() << service.readAllStandardError().toStdString();

    WireClient console(20000);
    ASSERT_TRUE(console.connectTo(port));
    ASSERT_TRUE(reply::isSuccess(console.login("TULPO", "tulpo"), rqAuthorize));
    TPrgRec program;
    program.name = QStringLiteral("Приветствие");
    ASSERT_TRUE(reply::isSuccess(console.request(msg::program(rqAddPrg, program)), rqAddPrg));
    const QByteArray listed = console.request(msg::request(rqSendPrgList));
    const auto programs = reply::items<TPrgRec>(listed, prgrec::kSize, readPrgRec);
    ASSERT_EQ(programs.size(), 1u) << reply::describe(listed).toStdString();

    const QByteArray earlier = wavFile(3000, '\x20');
    const QString name = QStringLiteral("приветствие.wav");
    ASSERT_TRUE(reply::isSuccess(console.request(msg::upload(programs[0].code, name, earlier)),
                                 rqSaveAudioFile));
    const QStringList files = bankFiles(dir.path());
    ASSERT_EQ(files.size(), 1);

    const QByteArray past = wavFile(qsizetype(kLimit) + 64 * 1024, '\x30');
    const QByteArray answer = console.request(msg::upload(programs[0].code, name, past));
    EXPECT_TRUE(reply::isError(answer, errQuery)) << reply::describe(answer).toStdString();
    // The service goes on: a later request is answered.
    EXPECT_TRUE(reply::isSuccess(console.request(msg::request(rqSendPrgList)), rqSendPrgList));
    ASSERT_EQ(service.state(), QProcess::Running);

    EXPECT_EQ(bankFiles(dir.path()), files);
    QFile kept(QDir(QDir(dir.path()).filePath("Audio Files Bank")).filePath(files[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);

    service.terminate();
    ASSERT_TRUE(service.waitForFinished(20000));
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);
    const QString said = QString::fromUtf8(service.readAllStandardError());
    EXPECT_TRUE(
        said.contains(QStringLiteral("secretaryd: cannot write the prompt ") +
                      QDir(QDir(dir.path()).filePath("Audio Files Bank")).filePath(files[0]) +
                      QStringLiteral(": ") + qt_error_string(EFBIG)))
        << said.toStdString();
}

}  // namespace
