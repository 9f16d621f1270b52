// The velmor-sim tool as a process against a simulated recorder served in this
// process, the way the service hosts it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include "control/control_protocol.h"
#include "control/simulator_host.h"
#include "harness/free_port.h"
#include "velmor/velmor_client.h"
#include "wave/wave_header.h"

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

class VelmorSimTool : public ::testing::Test {
protected:
    // Creates the one QCoreApplication for the whole test process if none exists yet, which the
    // event polling in tool needs. argc and argv are static because Qt requires them to stay valid
    // for as long as the application object lives, and that object is never deleted.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "velmor_sim_tool_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QCoreApplication(argc, argv);
        }
    }

    // Each test gets a fresh temporary folder and a simulator host started on it, so the control
    // socket lives at socketPath(dir.path()). A failed start stops the test and shows the host's
    // error text.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host = std::make_unique<sim::SimulatorHost>(dir.path());
        QString error;
        ASSERT_TRUE(host->start(error)) << error.toStdString();
    }

    // Runs the tool while this thread keeps serving the control socket.
    ToolRun tool(const QStringList& args, const QString& folder = QString()) {
        QProcess p;
        // --dir always comes first and defaults to the fixture's folder; passing a folder lets a
        // test aim the tool at a folder no host serves.
        p.start(VELMOR_SIM_PATH,
                QStringList{"--dir", folder.isEmpty() ? dir.path() : folder} + args);
        QElapsedTimer t;
        t.start();
        // Polls instead of making one blocking wait, because the host answers the tool's requests
        // on this same thread through the event loop. A single waitForFinished would hold back
        // those answers until the wait ran out. The loop gives up after 20 seconds.
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            p.waitForFinished(5);
        }
        ToolRun r;
        // A crashed tool reports -1, so checks that expect exit code 0, 1 or 2 fail on a crash.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return r;
    }

    // dir is declared before host, so host is destroyed first and closes its socket before the
    // temporary folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<sim::SimulatorHost> host;
};

TEST_F(VelmorSimTool, SocketIsTheUsersOnly) {
    const QFileInfo socket(sim::control::socketPath(dir.path()));
    ASSERT_TRUE(socket.exists());
    // The socket must carry no group or other read or write bits.
    EXPECT_FALSE(socket.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(VelmorSimTool, PlacesACallAndShowsWhatTheChannelDid) {
    ToolRun r = tool({"status"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Before any client attaches, status shows CH1 with its line on, on hook and not attached.
    EXPECT_TRUE(r.out.contains("CH1 \"Линия 1\" line on, on hook")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("attached no"));

    // The side of the service: a channel client created from the factory.
    std::unique_ptr<IVelmorChannelClient> ch = CoVelmorChannelClient();
    ASSERT_NE(ch, nullptr);
    // Attaches to CH1 exclusively and turns on DTMF detection, so the keys sent later reach this
    // client as RM_DTMF messages.
    ASSERT_EQ(ch->Connect("CH1", velmor::kAttachExclusive, 0, 0), velmor::kOk);
    ASSERT_EQ(ch->SetDTMFDetect(kVTrue), velmor::kOk);

    r = tool({"ring", "CH1", "--caller", "4957654321"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(ch->WaitForMessage(1000), velmor::kOk);
    TRecorderMessage m;
    ASSERT_EQ(ch->PeekMessage(m), velmor::kOk);
    EXPECT_EQ(m.code(), RM_RING);
    ASSERT_EQ(ch->PeekMessage(m), velmor::kOk);
    EXPECT_EQ(m.argText32(), "4957654321");

    ASSERT_EQ(ch->OffHook(), velmor::kOk);
    ASSERT_EQ(ch->SendAudioData(QByteArray(110, 'q'), velmor::kPieceOnly), velmor::kOk);
    r = tool({"keys", "CH1", "42#"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    int keys = 0;
    // Counts RM_DTMF messages until a 200 ms wait finds nothing more; the three keys of "42#"
    // should give 3.
    while (ch->WaitForMessage(200) == velmor::kOk && ch->PeekMessage(m) == velmor::kOk) {
        keys += m.code() == RM_DTMF;
    }
    EXPECT_EQ(keys, 3);

    r = tool({"hangup", "CH1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(ch->WaitForMessage(1000), velmor::kOk);
    ASSERT_EQ(ch->PeekMessage(m), velmor::kOk);
    EXPECT_EQ(m.code(), RM_BUSY);
    ASSERT_EQ(ch->OnHook(), velmor::kOk);

    r = tool({"journal", "CH1"});
    ASSERT_EQ(r.code, 0);
    // The journal lists, in order, each call the channel received. "audio 110 only" is the
    // SendAudioData of 110 bytes sent as kPieceOnly.
    EXPECT_EQ(r.out, "attach exclusive\ndtmf-detect on\noff-hook\naudio 110 only\non-hook");

    r = tool({"played", "CH1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile wav(r.out);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << r.out.toStdString();
    const QByteArray bytes = wav.readAll();
    // The played file is a 46-byte header followed by the 110 bytes the client sent. Its format is
    // 8-bit mono PCM at 11025 Hz.
    ASSERT_EQ(bytes.size(), 46 + 110);
    EXPECT_EQ(TWaveHeader::fromBytes(bytes.constData()).Format, WaveFormatEx::pcmMono(11025, 8));
}

TEST_F(VelmorSimTool, RecordSourceIsReadByTheTool) {
    const QString path = QDir(dir.path()).filePath("hello.wav");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes a header for 4 data bytes of 16-bit mono, then exactly those 4 bytes.
        f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 16), 4).toBytes());
        f.write("\x11\x22\x33\x44", 4);
    }
    ToolRun r = tool({"record-source", "CH3", path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The tool reads the file itself, so a missing file fails in the tool with exit code 1 and a
    // "cannot read" message.
    r = tool({"record-source", "CH3", QDir(dir.path()).filePath("missing.wav")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith("velmor-sim: cannot read")) << r.err.toStdString();
}

TEST_F(VelmorSimTool, ErrorsAreClearAndExitNonZero) {
    // Exit code 1 means a command was refused (an unknown channel or verb). Exit code 2 means no
    // service could be reached in the named folder.
    ToolRun r = tool({"ring", "CH42"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velmor-sim: no channel with hard name \"CH42\"");
    r = tool({"teleport", "CH1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("unknown verb"));

    QTemporaryDir elsewhere;
    r = tool({"status"}, elsewhere.path());
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "velmor-sim: no service is running in " + elsewhere.path() +
                         ": it has no socket " + sim::control::socketPath(elsewhere.path()));
    // The settings file named in place of its folder.
    const QString file = QDir(elsewhere.path()).filePath("SecretaryVelmor.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A file passed to --dir instead of its folder is named in the error message.
    r = tool({"status"}, file);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(
        r.err.toStdString(),
        ("velmor-sim: " + file + " is not a folder: --dir names the service folder").toStdString());

    // A second host on the same folder is refused while the first serves it.
    sim::SimulatorHost second(dir.path());
    QString error;
    EXPECT_FALSE(second.start(error));
    EXPECT_TRUE(error.contains("already serves")) << error.toStdString();
    EXPECT_EQ(tool({"status"}).code, 0);
    auto client = CoVelmorClient();
    ASSERT_NE(client, nullptr);  // the first host's recorder is still the one installed
}

// Another user than the service's (root's socket is closed to every other user; a user's
// own socket closed to all is closed to him too) is told to run the tool as the service's user.
TEST_F(VelmorSimTool, AUserTheSocketIsClosedToIsToldSo) {
    const QString socket = sim::control::socketPath(dir.path());
    QProcess p;
    // As root, the test runs the tool as uid and gid 65534. As any other user, it removes every
    // permission from the user's own socket.
    if (::geteuid() == 0) {
        // As nobody, who may pass through the folder but not use the socket.
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments({"--reuid=65534", "--regid=65534", "--clear-groups", VELMOR_SIM_PATH,
                        "--dir", dir.path(), "status"});
    } else {
        ASSERT_TRUE(QFile::setPermissions(socket, {}));
        p.setProgram(VELMOR_SIM_PATH);
        p.setArguments({"--dir", dir.path(), "status"});
    }
    p.start();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(),
              "velmor-sim: the socket " + socket +
                  " is not open to this user: run velmor-sim as the user the service in " +
                  dir.path() + " runs as");
}

}  // namespace

// The service as a process hosts the recorder; the tool lists its channels.
TEST(VelmorSimWithService, StatusListsTheChannelsOfARunningService) {
    // This test has no fixture, so it creates the application here, in the same way SetUpTestSuite
    // does.
    static int argc = 1;
    static char name[] = "velmor_sim_tool_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The service only binds the port its settings name, so the settings file carries a free
        // port from reservedPort.
        f.write("[General]\nMS_SQL=0\nTCP_IP_PORT=" + QByteArray::number(harness::reservedPort()) +
                "\n");
    }
    QDir(dir.path()).mkdir("Local Tables");
    QProcess service;
    service.start(SECRETARYD_PATH, {"--dir", dir.path()});
    ASSERT_TRUE(service.waitForStarted(5000));

    QElapsedTimer t;
    t.start();
    QString out;
    // The service creates its socket some time after it starts, so status is retried every 50 ms
    // until it exits with 0 or 15 seconds pass.
    while (t.elapsed() < 15000) {
        QProcess status;
        status.start(VELMOR_SIM_PATH, {"--dir", dir.path(), "status"});
        ASSERT_TRUE(status.waitForFinished(15000));
        out = QString::fromLocal8Bit(status.readAllStandardOutput());
        if (status.exitCode() == 0) {
            break;
        }
        QThread::msleep(50);
    }
    service.terminate();
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_TRUE(out.contains("device \"Velmor Sim\" flags 2")) << out.toStdString();
    EXPECT_TRUE(out.contains("CH4 \"Линия 4\" line on")) << out.toStdString();
    // Once the service has been stopped with terminate, its socket file must be gone.
    EXPECT_FALSE(QFile::exists(sim::control::socketPath(dir.path())));  // closed at stop
}
