// For the tests of the start-up sweep: writes in the service folder DIR as the service does,
// and is held once the first piece is half in its file ("held" on standard output), to be
// killed there.
//   held_writer settings DIR [UID GID]  saves a value into DIR/SecretaryVelmor.ini, as the
//                                       user UID of the group GID when given (held as it
//                                       writes the file itself, in place)
//   held_writer upload DIR              uploads a prompt into DIR/Audio Files Bank
//   held_writer voice DIR               records a caller's message into DIR/Voice Mail Bank
//                                       on a channel of the simulated recorder
//   held_writer voice-cut DIR           the same, held once the caller has spoken 2.5 s (of the
//                                       clock): the channel's thread waits on the clock there
// Exit status 2 for a wrong command line, 1 when the write was never held.

#include <grp.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <thread>

#include "channel/mailbox_codes.h"
#include "config/service_config.h"
#include "files/system_calls_test_util.h"
#include "program/opcode.h"
#include "requests/programs/prompt_files.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"

namespace {

bool becomeUser(const QString& uid, const QString& gid) {
    const gid_t group = gid.toUInt();
    return ::setgroups(1, &group) == 0 && ::setresgid(group, group, group) == 0 &&
           ::setresuid(uid.toUInt(), uid.toUInt(), uid.toUInt()) == 0;
}

constexpr int64_t kSpokenBeforeCutMs = 2500;

// Whether the message has begun: its unfinished file is in `folder`.
bool recordingBegun(const QString& folder) {
    return !QDir(folder)
                .entryList({QStringLiteral(".VoiceMail_*")}, QDir::Files | QDir::Hidden)
                .isEmpty();
}

// A call to CH1 whose caller leaves ten seconds of message for USER-1; the clock moves on
// whenever the channel's thread waits on it. With `holdAfterSpoken`, the clock stops (and
// "held" is said) once the caller has spoken that long.
void recordVoiceMessage(const QString& serviceDir, bool holdAfterSpoken) {
    const QString voiceMailDir = QDir(serviceDir).filePath(QStringLiteral("Voice Mail Bank"));
    SleepTrackingClock clock;
    Clock::install(&clock);
    sim::SimulatedRecorder recorder(sim::SimConfig::defaults(), clock);
    velmor::installBackend(&recorder);
    // Beside the bank, inside the folder the test gave: nothing is left elsewhere.
    QTemporaryDir prompts(QDir(serviceDir).filePath(QStringLiteral("prompts-XXXXXX")));
    QFile prompt(QDir(prompts.path()).filePath("leave.wav"));
    prompt.open(QIODevice::WriteOnly);
    prompt.write(waveFile(QByteArray(3000, '\x80')));
    prompt.close();
    TThreadSecretary thread(buildProgram({{opBegin, {}},
                                          {opWaitRing, {"1"}},
                                          {opRecordVoiceMail, {"USER-1", "leave.wav"}},
                                          {opEnd, {}}}),
                            "CH1", false, true, true, true, 100, 500);
    thread.options().AudioDir = prompts.path();
    thread.options().VoiceMailDir = voiceMailDir;
    TestBroker broker(thread.mailbox(), clock);
    broker.answer = [](MailboxEntry& e) {
        if (e.MsgCode == rqMaxLength) {
            e.MsgLength = 10.0 / 86400;
        }
    };
    thread.Resume();
    uint64_t seen = 0;
    std::optional<int64_t> begun;
    for (bool rung = false;;) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (clock.sleepSlices == seen) {
            continue;
        }
        seen = clock.sleepSlices;
        if (holdAfterSpoken && !begun && recordingBegun(voiceMailDir)) {
            begun = clock.elapsedMs();
        }
        if (begun && clock.elapsedMs() - *begun >= kSpokenBeforeCutMs) {
            [[maybe_unused]] const ssize_t said = ::write(STDOUT_FILENO, "held\n", 5);
            for (;;) {
                ::pause();
            }
        }
        clock.advance(50);
        if (!rung && clock.elapsedMs() >= 1000) {
            rung = true;
            recorder.recordSource("CH1", QByteArray(11025 * 2 * 10, '\x10'));
            recorder.ring("CH1", "555", 0);
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        return 2;
    }
    const QString& kind = args[1];
    const QString dir = args[2];
    if (args.size() == 5 && !becomeUser(args[3], args[4])) {
        return 2;
    }
    if (kind == QLatin1String("voice-cut")) {
        recordVoiceMessage(dir, true);
        return 1;
    }
    // A user who cannot give the settings file away writes it in place, at the end of the save:
    // held as it writes the file itself.
    const QByteArray settings =
        QFile::encodeName(QDir(dir).filePath(QString::fromLatin1(ServiceConfig::kFileName)));
    holdWritesPartWay(STDOUT_FILENO, args.size() == 5 ? settings.constData() : nullptr);
    if (kind == QLatin1String("settings")) {
        ServiceConfig(dir).writeString(QStringLiteral("ADO_Password"), QStringLiteral("Sekret-2"));
    } else if (kind == QLatin1String("upload")) {
        programs::writePromptFile(
            QDir(dir).filePath(QStringLiteral("Audio Files Bank/Audio_File_0000000101.wav")),
            QByteArray(300 * 1024, 'p'));
    } else if (kind == QLatin1String("voice")) {
        recordVoiceMessage(dir, false);
    } else {
        return 2;
    }
    return 1;
}
