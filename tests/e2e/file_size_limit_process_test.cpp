// The real secretaryd process under a file-size limit (a shell's "ulimit -f", systemd's
// LimitFSIZE=): a prompt upload past it is a write that failed, answered and said as on a full
// disk, and the service goes on with the earlier prompt as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include "harness/free_port.h"
#include "harness/messages.h"
#include "harness/service_process.h"
#include "harness/wire_client.h"
#include "wire/codes.h"

using namespace harness;

namespace {

// Room for the new database and its log, not for the large prompt.
constexpr rlim_t kLimit = 4 * 1024 * 1024;

// The prompts in the bank, without the service's own folders and hidden files.
QStringList bankFiles(const QString& dir) {
    return QDir(QDir(dir).filePath("Audio Files Bank")).entryList(QDir::Files, QDir::Name);
}

TEST(FileSizeLimitProcess, AnUploadPastTheLimitIsAFailedWriteAndTheServiceGoesOn) {
    QTemporaryDir dir;
    const quint16 port = reservedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(makeServiceFolder(dir.path(), port));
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
    ASSERT_TRUE(waitForServiceLog(dir.path(), QStringLiteral("TCP/IP порт открыт"), service))
        << serviceLog(dir.path()).toStdString() << service.readAllStandardError().toStdString();

    WireClient console(20000);
    ASSERT_TRUE(console.connectTo(port));
    ASSERT_TRUE(reply::isSuccess(console.login("TULPO", "tulpo"), rqAuthorize));
    TPrgRec program;
    program.name = QStringLiteral("Приветствие");
    ASSERT_TRUE(reply::isSuccess(console.request(msg::program(rqAddPrg, program)), rqAddPrg));
    const QByteArray listed = console.request(msg::request(rqSendPrgList));
    const auto programs = reply::items<TPrgRec>(listed, prgrec::kSize, readPrgRec);
    ASSERT_EQ(programs.size(), 1u) << reply::describe(listed).toStdString();

    const QByteArray earlier = msg::promptFile(3000, '\x20');
    const QString name = QStringLiteral("приветствие.wav");
    ASSERT_TRUE(reply::isSuccess(console.request(msg::upload(programs[0].code, name, earlier)),
                                 rqSaveAudioFile));
    const QStringList files = bankFiles(dir.path());
    ASSERT_EQ(files.size(), 1);

    const QByteArray past = msg::promptFile(qsizetype(kLimit) + 64 * 1024, '\x30');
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
