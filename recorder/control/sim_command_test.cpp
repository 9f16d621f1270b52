/*
 * Tests the velmor-sim verbs against a SimulatedRecorder driven by a manual clock, and the control
 * protocol's line encoding and connect-failure messages. Each SimCommand test gets a fresh
 * recorder, clock and temporary service folder, so the journal and played files start empty. Tests
 * attach channel clients directly to the recorder, drive it with commands, and check status text,
 * posted messages, journals and files.
 */
#include "control/sim_command.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "control/control_protocol.h"
#include "files/file_size_limit_test_util.h"
#include "sim/pcm_wav.h"
#include "velmor/velmor_client.h"

using namespace sim;

namespace {

class SimCommand : public ::testing::Test {
protected:
    // Time moves only when a test calls advance, so playback and recording progress is exact.
    ManualClock clock;
    SimulatedRecorder rec{SimConfig::defaults(), clock};
    QTemporaryDir dir;

    // The temporary folder is the service folder, so played files land inside it and vanish with
    // the test.
    SimResult run(const QStringList& args) { return runCommand(rec, args, dir.path()); }
};

// Every command below must fail with a message and change nothing. These include unknown channels
// such as CH9 and bad option values. Afterwards status still shows idle channels and no ringing.
TEST_F(SimCommand, ArgumentsAreCheckedBeforeAnythingHappens) {
    const QStringList bad[] = {
        {},
        {"status", "x"},
        {"ring"},
        {"ring", "CH1", "--rings", "many"},
        {"ring", "CH1", "--colour", "red"},
        {"ring", "CH9"},
        {"keys", "CH1"},
        {"handset", "CH1", "sideways"},
        {"line", "CH1", "maybe"},
        {"dial-answer", "12", "later"},
        {"dial-answer", "1-2", "busy"},
        {"device", "add"},
        {"device", "flags", "Velmor Sim", "x"},
        {"device", "explode", "Velmor Sim"},
        {"journal", "CH9"},
        {"played", "CH9"},
        {"fly"},
    };
    for (const QStringList& args : bad) {
        const SimResult r = run(args);
        EXPECT_FALSE(r.ok) << args.join(' ').toStdString();
        EXPECT_FALSE(r.text.isEmpty());
    }
    // The only command here that could start ringing is ring, so "ringing" in the status would
    // mean a refused command still acted.
    const QStringList after = rec.status();
    EXPECT_TRUE(after.join('\n').contains("idle")) << after.join('\n').toStdString();
    EXPECT_FALSE(after.join('\n').contains("ringing"));
}

TEST_F(SimCommand, VerbsReachTheRecorder) {
    // Attaching exclusively with DTMF detection on lets the test count the key messages the keys
    // verb produces.
    auto ch = rec.createChannelClient();
    ASSERT_EQ(ch->Connect("CH2", velmor::kAttachExclusive, 0, 0), velmor::kOk);
    ASSERT_EQ(ch->SetDTMFDetect(kVTrue), velmor::kOk);

    EXPECT_TRUE(run({"ring", "CH2", "--caller", "4951112233", "--rings", "3"}).ok);
    const QString status = run({"status"}).text;
    EXPECT_TRUE(status.contains("device \"Velmor Sim\" flags 2")) << status.toStdString();
    EXPECT_TRUE(
        status.contains("CH2 \"Линия 2\" line on, on hook, handset down, ringing, "
                        "attached 1 exclusive"))
        << status.toStdString();
    // Going off hook answers the ring before keys are pressed.
    ASSERT_EQ(ch->OffHook(), velmor::kOk);
    EXPECT_TRUE(run({"keys", "CH2", "12a"}).ok);  // letters in either case
    TRecorderMessage m;
    int keys = 0;
    // Other queued messages, such as the loop-closed notice, are drained but not counted; only the
    // three RM_DTMF messages count.
    while (ch->PeekMessage(m) == velmor::kOk) {
        keys += m.code() == RM_DTMF;
    }
    EXPECT_EQ(keys, 3);

    // The test expects the new two-channel device's first channel to be CH5 and renames it by that
    // hard name.
    EXPECT_TRUE(run({"device", "add", "Второй", "2"}).ok);
    EXPECT_TRUE(run({"device", "rename-channel", "CH5", "Факс"}).ok);
    EXPECT_TRUE(run({"status"}).text.contains("CH5 \"Факс\""));
    // The journal lists, in order, the operations the attached client made on CH2.
    EXPECT_EQ(run({"journal", "CH2"}).text, "attach exclusive\ndtmf-detect on\noff-hook");
}

TEST_F(SimCommand, PlayedWritesAWavFileInsideTheServiceFolder) {
    auto ch = rec.createChannelClient();
    ASSERT_EQ(ch->Connect("CH1", velmor::kAttachShared, 0, 0), velmor::kOk);
    // 2205 bytes is a fifth of a second at 11025 one-byte samples per second. Advancing 1000 ms
    // lets all of it play before the file is written.
    ASSERT_EQ(ch->SendAudioData(QByteArray(2205, 'z'), velmor::kPieceOnly), velmor::kOk);
    clock.advance(1000);
    const SimResult r = run({"played", "CH1"});
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(r.text, playedPath(dir.path(), "CH1"));
    EXPECT_TRUE(r.text.startsWith(dir.path()));
    QFile f(r.text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), playedWav(QByteArray(2205, 'z')));

    // The path rule applied to a hostile name: the dots, slash and space each become "_".
    EXPECT_EQ(playedPath("/srv", "../x y"), "/srv/velmor-sim/played-___x_y.wav");

    // Written again on a disk that fills up part way: the earlier file stays as it was and
    // the command fails with the reason.
    ASSERT_EQ(ch->SendAudioData(QByteArray(2205, 'y'), velmor::kPieceOnly), velmor::kOk);
    clock.advance(1000);
    SimResult cut;
    {
        // The file size limit holds only inside this block, so just the second write meets the
        // full disk.
        FileSizeLimit full(16);
        cut = run({"played", "CH1"});
    }
    EXPECT_FALSE(cut.ok);
    // The reply names the path and the system's text for EFBIG.
    EXPECT_EQ(cut.text, "cannot write " + r.text + ": " + qt_error_string(EFBIG));
    QFile again(r.text);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), playedWav(QByteArray(2205, 'z')));
    // Hidden files are listed too, so a leftover temporary file from the failed write would make
    // this comparison fail.
    EXPECT_EQ(QDir(QFileInfo(r.text).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(r.text).fileName()});
}

// record-source carries base64 samples, not a file name. After recording is switched on and 10 ms
// pass, the first record message must start with the same four bytes.
TEST_F(SimCommand, RecordSourceTakesSamplesNotPaths) {
    auto ch = rec.createChannelClient();
    ASSERT_EQ(ch->Connect("CH1", velmor::kAttachShared, 0, 0), velmor::kOk);
    const QByteArray samples("\x10\x20\x30\x40", 4);
    ASSERT_TRUE(run({"record-source", "CH1", QString::fromLatin1(samples.toBase64())}).ok);
    ASSERT_EQ(ch->SetRecordData(kVTrue), velmor::kOk);
    clock.advance(10);
    TRecorderMessage m;
    ASSERT_EQ(ch->PeekMessage(m), velmor::kOk);
    EXPECT_EQ(m.recordData().left(4), samples);
}

// A request survives encode then decode, words with spaces included. JSON that is not a list of
// strings, or is an object, is refused, and an error reply keeps its flag and text.
TEST(ControlProtocol, LinesRoundTrip) {
    QStringList args;
    ASSERT_TRUE(control::decodeRequest(
        control::encodeRequest({"device", "add", "Имя с пробелом"}).trimmed(), args));
    EXPECT_EQ(args, (QStringList{"device", "add", "Имя с пробелом"}));
    EXPECT_FALSE(control::decodeRequest("[1,2]", args));
    EXPECT_FALSE(control::decodeRequest("{\"a\":1}", args));
    SimResult r;
    ASSERT_TRUE(control::decodeReply(control::encodeReply(SimResult::error("нет")).trimmed(), r));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "нет");
}

// The tool says what keeps it from the service folder's socket, not the socket's own words.
TEST(ControlProtocol, AFailedConnectSaysWhatIsWrongWithTheSocket) {
    QTemporaryDir dir;
    const QString socket = control::socketPath(dir.path());
    // what labels the case in failure output, folder and error are fed in, and said lists
    // substrings the message must contain.
    struct Case {
        const char* what;
        QString folder;
        QLocalSocket::LocalSocketError error;
        QStringList said;
    } cases[] = {
        {"no socket",
         dir.path(),
         QLocalSocket::ServerNotFoundError,
         {"no service is running in " + dir.path(), socket}},
        {"no folder",
         dir.filePath("gone"),
         QLocalSocket::ServerNotFoundError,
         {"there is no service folder " + dir.filePath("gone")}},
        {"not allowed",
         dir.path(),
         QLocalSocket::SocketAccessError,
         {socket, "not open to this user",
          "run velmor-sim as the user the service in " + dir.path() + " runs as"}},
        {"left behind",
         dir.path(),
         QLocalSocket::ConnectionRefusedError,
         {"no service is running in " + dir.path(), "nothing listens on its socket " + socket}},
        {"anything else",
         dir.path(),
         QLocalSocket::SocketTimeoutError,
         {socket, "Socket operation timed out"}},
    };
    for (const Case& c : cases) {
        const QString text =
            control::connectFailureText(c.folder, c.error, "Socket operation timed out");
        for (const QString& part : c.said) {
            EXPECT_TRUE(text.contains(part)) << c.what << ": " << text.toStdString();
        }
        // Only the catch-all case may pass on the socket's own words, so the other messages must
        // not contain "timed out".
        if (c.error != QLocalSocket::SocketTimeoutError) {
            EXPECT_FALSE(text.contains("timed out")) << c.what;
        }
    }
}

}  // namespace
