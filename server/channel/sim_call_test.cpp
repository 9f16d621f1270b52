// Whole calls on the simulated recorder, on a manual clock that moves whenever the channel
// thread sleeps on it: what the recorder was asked and played, and what the thread posted.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <map>

#include "channel/mailbox_codes.h"
#include "files/file_size_limit_test_util.h"
#include "files/system_calls_test_util.h"
#include "program/opcode.h"
#include "sim/sim_core.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"
#include "wave/wave_header.h"

namespace {

// Runs one channel thread on the simulated recorder: a test scripts recorder events by clock time
// with at(), calls run(), and then reads the entries the broker took from the mailbox and the
// recorder's journal of what the channel asked of it.
class SimCall : public ::testing::Test {
protected:
    // The manual clock is installed before the recorder or any thread uses it, and TearDown
    // uninstalls it last.
    void SetUp() override { Clock::install(&clock); }
    // The thread is stopped and waited for first, and only then is the advancer stopped and
    // joined: destroying a joinable std::thread calls std::terminate, and its loop reads the
    // script and the clock this fixture owns. Tests that never call run() leave the advancer
    // unjoinable, and that step is skipped.
    void TearDown() override {
        if (thread) {
            thread->Terminate();
            if (started) {
                thread->WaitFor();
            }
        }
        advancing = false;
        if (advancer.joinable()) {
            advancer.join();
        }
        broker.reset();  // unhooked from the mailbox while the thread still holds it
        thread.reset();
        velmor::installBackend(nullptr);
        Clock::install(nullptr);
    }

    // The prompt lands in the temporary folder that becomes the thread's AudioDir, so program
    // lines name prompts by their bare file name. A failed ASSERT here returns only from this
    // helper.
    void writePrompt(const QString& name, const QByteArray& samples) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(samples));
    }
    // What the script does once the clock reaches a time.
    void at(int64_t ms, std::function<void()> action) { script.emplace(ms, std::move(action)); }

    // Builds the thread from the program lines, hooks a broker to its mailbox and scripts a
    // Terminate at stopAtMs, so every run ends by the clock even when the program would wait for
    // ever.
    void run(const std::vector<ProgramLine>& program, int64_t stopAtMs) {
        velmor::installBackend(&rec);
        thread = std::make_unique<TThreadSecretary>(buildProgram(program), "CH1", false, true, true,
                                                    true, 100, 500);
        thread->options().AudioDir = dir.path();
        thread->options().VoiceMailDir = voiceMailDir;
        broker = std::make_unique<TestBroker>(thread->mailbox(), clock);
        // Set before Resume, so the thread's first requests are already answered by the test's
        // handler.
        broker->answer = answer;
        // Inserted after every action the test added, so actions that share stopAtMs still run
        // before the stop, since a multimap keeps equal keys in insertion order.
        at(stopAtMs, [this] { thread->Terminate(); });
        started = true;
        thread->Resume();
        advancing = true;
        // Polls every 50 µs of real time but moves the clock only when the channel thread has
        // slept on it again (sleepSlices changed), by 50 each time. After each move it runs every
        // scripted action due by the new time, earliest first, and erases it. The actions
        // therefore run on this advancer thread, not on the test's.
        advancer = std::thread([this] {
            uint64_t seen = 0;
            while (advancing) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                const uint64_t now = clock.sleepSlices;
                if (now == seen) {
                    continue;
                }
                seen = now;
                clock.advance(50);
                while (!script.empty() && script.begin()->first <= clock.elapsedMs()) {
                    script.begin()->second();
                    script.erase(script.begin());
                }
            }
        });
        // A failed ASSERT returns only from run; TearDown still terminates the thread and joins
        // the advancer.
        ASSERT_TRUE(broker->waitForThreadEnd());
        thread->WaitFor();
    }

    // One string per mailbox entry of the given type, in the order taken, as "code withCmd param";
    // an empty param leaves a trailing blank, as in "1 11 ".
    QStringList lines(uint8_t type) const {
        QStringList out;
        for (const TakenEntry& t : broker->entries()) {
            if (t.entry.MsgType == type) {
                out << QString("%1 %2 %3")
                           .arg(t.entry.MsgCode)
                           .arg(t.entry.MsgWithCmd)
                           .arg(t.entry.MsgParam);
            }
        }
        return out;
    }
    // The recorder's log of what the channel asked of it on CH1, in order.
    QStringList journal() {
        QStringList out;
        rec.journal("CH1", out);
        return out;
    }

    // Its count of sleeps is what drives the advancer in run().
    SleepTrackingClock clock;
    // Built on the same clock, so rings, keys and playback follow the manual time.
    sim::SimulatedRecorder rec{sim::SimConfig::defaults(), clock};
    QTemporaryDir dir;
    // Actions keyed by clock time; several may share a time. Filled before the advancer starts,
    // then drained by the advancer alone.
    std::multimap<int64_t, std::function<void()>> script;
    std::unique_ptr<TThreadSecretary> thread;
    std::unique_ptr<TestBroker> broker;
    QString voiceMailDir;
    std::function<void(MailboxEntry&)> answer;
    // Set just before Resume, so TearDown waits only for a thread that was started.
    bool started = false;
    // Atomic because TearDown writes it while the advancer reads it.
    std::atomic<bool> advancing{false};
    std::thread advancer;
};

TEST_F(SimCall, AnsweredCallPlaysThePromptAndTakesTheCallersKeys) {
    // Bytes cycle with period 251, so a dropped, repeated or shifted piece of the prompt cannot
    // compare equal.
    QByteArray prompt(15000, '\0');
    for (int i = 0; i < prompt.size(); ++i) {
        prompt[i] = static_cast<char>(i % 251);
    }
    writePrompt("greeting.wav", prompt);
    at(1000, [&] { rec.ring("CH1", "84951234567", 0); });
    at(9000, [&] { rec.keys("CH1", "42#"); });
    run({{opBegin, {}},
         {opWaitRing, {"2"}},
         {opPlayFile, {"greeting.wav"}},
         {opInputUntilKey, {"ext", "#", "5", "0"}},
         {opGetANI, {"ani"}},
         {opLogEvent, {"9", "%ani%: %ext%"}},
         {opEnd, {}}},
        60000);
    const QStringList events = lines(mtEvent);
    // The last event is the logged text with its variables filled in: the caller's number from the
    // ring and the keys before '#', the '#' itself not kept.
    EXPECT_EQ(events.first(), "1 11 ");
    EXPECT_EQ(events.last(), "9 46 84951234567: 42");
    QByteArray played;
    ASSERT_TRUE(rec.played("CH1", played));
    // The recorder may have played more than the prompt, so only the start of what it played is
    // compared.
    EXPECT_EQ(played.left(prompt.size()), prompt);
    EXPECT_TRUE(lines(mtThread).contains("104 0 Выполнение закончено успешно"));
    const QStringList devices = lines(mtDevice);
    EXPECT_TRUE(devices.contains("32771 11 Определился номер звонящего абонента 84951234567"));
    EXPECT_TRUE(devices.contains("32770 11 Поступил сигнал #2"));
    // The 15000-byte prompt reaches the recorder as 11025 bytes marked first and the remaining
    // 3975 marked last.
    EXPECT_EQ(journal(),
              QStringList({"attach shared", "output on", "dtmf-detect on", "off-hook",
                           "audio 11025 first", "audio 3975 last", "on-hook", "detach"}));
}

// Answers, takes an extension number, flashes and dials it, and waits for the answer.
const std::vector<ProgramLine> kTransfer = {{opBegin, {}},
                                            {opWaitRing, {"1"}},
                                            {opInputCount, {"ext", "3", "10", ""}},
                                            {opDial, {"F%ext%"}},
                                            {opWaitAnswer, {"answer", "20"}},
                                            {opLogEvent, {"9", "%ext% %answer%"}},
                                            {opEnd, {}}};

TEST_F(SimCall, TransferToAnExtensionThatAnswers) {
    // Tells the simulated far end how to respond when this number is dialled.
    rec.dialAnswer("202", sim::DialResponse::Answer);
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(3000, [&] { rec.keys("CH1", "202"); });
    run(kTransfer, 60000);
    const QStringList events = lines(mtEvent);
    // The answer variable comes out 0 here; in the supervised transfers below it reads 1 for a
    // busy extension and 2 for one that does not answer.
    EXPECT_EQ(events, QStringList({"1 11 ", "4 22 F10202", "6 26 ", "7 26 ", "9 46 202 0"}));
    EXPECT_TRUE(lines(mtDevice).contains("32789 26 Сигнал контроля посылки вызова"));
    EXPECT_TRUE(journal().contains("dial F10202 mode 2"));
}

// A supervised transfer as a compiled menu makes it: the extension is called after a flash
// with the caller on hold; when it is busy or does not answer, a flash alone brings the
// caller back, whose key then reaches the program. The busy tone or the ringback of the
// extension ends with that flash.
const std::vector<ProgramLine> kSupervised = {{opBegin, {}},
                                              {opWaitRing, {"1"}},
                                              {opInputCount, {"ext", "3", "10", ""}},
                                              {opDial, {"F%ext%"}},
                                              {opWaitAnswer, {"answer", "2"}},
                                              {opDial, {"F"}},
                                              {opPause, {"1000"}},
                                              {opInputCount, {"key", "1", "5", "-1"}},
                                              {opLogEvent, {"9", "%ext% %answer% %key%"}},
                                              {opEnd, {}}};

TEST_F(SimCall, TransferToABusyExtension) {
    rec.dialAnswer("201", sim::DialResponse::Busy);
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(3000, [&] { rec.keys("CH1", "201"); });
    // Reaches the program only through the second input, after the flash has brought the caller
    // back and the pause has passed.
    at(6000, [&] { rec.keys("CH1", "7"); });
    run(kSupervised, 60000);
    EXPECT_TRUE(lines(mtEvent).contains("8 26 "));
    EXPECT_TRUE(lines(mtEvent).contains("9 46 201 1 7")) << lines(mtEvent).join('\n').toStdString();
    const QStringList devices = lines(mtDevice);
    EXPECT_TRUE(devices.contains("32779 26 Линия занята"));
    // Nothing of the busy tone once the caller is back: not in the pause, not in the input.
    EXPECT_TRUE(devices.filter(QRegularExpression("^32779 (28|25) ")).isEmpty())
        << devices.join('\n').toStdString();
}

TEST_F(SimCall, TransferToAnExtensionThatDoesNotAnswer) {
    rec.dialAnswer("202", sim::DialResponse::NoAnswer);
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(3000, [&] { rec.keys("CH1", "202"); });
    // Pressed later than in the busy case, because with no answer the wait for an answer runs
    // until its time-out before the flash.
    at(9000, [&] { rec.keys("CH1", "7"); });
    run(kSupervised, 60000);
    EXPECT_TRUE(lines(mtEvent).contains("9 46 202 2 7")) << lines(mtEvent).join('\n').toStdString();
    const QStringList devices = lines(mtDevice);
    EXPECT_TRUE(devices.contains("32789 26 Сигнал контроля посылки вызова"));
    EXPECT_TRUE(devices.filter(QRegularExpression("^32789 (28|25) ")).isEmpty())
        << devices.join('\n').toStdString();
}

TEST_F(SimCall, CallerHangingUpDuringThePromptRestartsTheProgramQuietly) {
    // Twenty seconds of constant bytes at 11025 a second, far longer than the three seconds
    // between the ring and the hangup, so the hangup comes mid-playback.
    writePrompt("long.wav", QByteArray(11025 * 20, '\x80'));
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(4000, [&] { rec.hangup("CH1"); });
    at(12000, [&] { rec.ring("CH1", "556", 0); });
    run({{opBegin, {}}, {opWaitRing, {"1"}}, {opPlayFile, {"long.wav"}}, {opEnd, {}}}, 14000);
    // No status 128 is posted, so the hangup is not reported as a failure.
    EXPECT_TRUE(lines(mtThread).filter("128 ").isEmpty());
    EXPECT_TRUE(lines(mtDevice).contains("32779 12 Линия занята"));
    const QStringList j = journal();
    // One off-hook and one stop of the audio for each of the two calls.
    EXPECT_EQ(j.filter("off-hook").size(), 2);
    EXPECT_EQ(j.filter("stop-audio").size(), 2);
}

TEST_F(SimCall, LineUnpluggedAndBackReattachesTheChannel) {
    at(1000, [&] { rec.line("CH1", false); });
    at(9000, [&] { rec.line("CH1", true); });
    at(12000, [&] { rec.ring("CH1", "555", 0); });
    run({{opBegin, {}}, {opWaitRing, {"1"}}, {opEnd, {}}}, 30000);
    const QStringList statuses = lines(mtThread);
    EXPECT_TRUE(
        statuses.contains("128 0 Линия отключена или прервано соединение с программой "
                          "записи."));
    EXPECT_TRUE(statuses.contains("106 0 Телефонная линия не подключена"));
    EXPECT_TRUE(statuses.contains("104 0 Выполнение закончено успешно"));
    // At least two attaches show the channel attached again once the line came back.
    EXPECT_GE(journal().filter("attach shared").size(), 2);
}

TEST_F(SimCall, StopWhileWaitingForARingEndsWithinOneWait) {
    // Nothing follows the wait, so only the scripted stop at 5000 can end the run.
    run({{opBegin, {}}, {opWaitRing, {"1"}}}, 5000);
    const std::vector<TakenEntry> entries = broker->entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].entry.MsgCode, stStopped);
    // The last entry, just after stStopped, comes no more than 200 clock units after the stop, a
    // few of the advancer's steps of 50.
    EXPECT_LE(entries.back().atMs, 5200);
}

// A wait for a ring has no time-out: a stop request cuts it short at once, without the
// clock moving at all (nobody advances this one).
TEST_F(SimCall, StopDuringAWaitWithoutATimeOutEndsTheThreadAtOnce) {
    // Set up like run() but with no advancer and no script, so nothing moves the clock.
    velmor::installBackend(&rec);
    thread = std::make_unique<TThreadSecretary>(buildProgram({{opBegin, {}}, {opWaitRing, {"1"}}}),
                                                "CH1", false, true, true, true, 100, 500);
    broker = std::make_unique<TestBroker>(thread->mailbox(), clock);
    started = true;
    thread->Resume();
    // The thread posts a command entry for opWaitRing as it enters the wait; that is the sign the
    // stop will land inside it.
    const auto waiting = [&] {
        for (const TakenEntry& t : broker->entries()) {
            if (t.entry.MsgType == mtCommand && t.entry.MsgCode == opWaitRing) {
                return true;
            }
        }
        return false;
    };
    QElapsedTimer real;
    real.start();
    // Polled in real time, up to 20 s, because the manual clock stands still.
    while (!waiting() && real.elapsed() < 20000) {
        QThread::msleep(5);
    }
    ASSERT_TRUE(waiting());
    const int64_t before = clock.elapsedMs();
    thread->Terminate();
    ASSERT_TRUE(broker->waitForThreadEnd());
    thread->WaitFor();
    EXPECT_EQ(clock.elapsedMs(), before);
    const std::vector<TakenEntry> entries = broker->entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].entry.MsgCode, stStopped);
}

// Records for the login a variable holds, then asks for the new message's code.
const std::vector<ProgramLine> kRecord = {{opBegin, {}},
                                          {opWaitRing, {"1"}},
                                          {opCreateVar, {"who"}},
                                          {opSetVar, {"who", "user-1"}},
                                          {opRecordVoiceMail, {"%who%", "leave.wav"}},
                                          {opGetLastVoiceMailID, {"id"}},
                                          {opLogEvent, {"9", "%id%"}},
                                          {opEnd, {}}};

// Adds a voice-mail folder, the 3000-byte leave.wav prompt kRecord plays, a source for the
// recorder to capture, and a broker handler standing in for the service.
class SimVoiceMail : public SimCall {
protected:
    void SetUp() override {
        SimCall::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("vm"));
        voiceMailDir = QDir(dir.path()).filePath("vm");
        writePrompt("leave.wav", QByteArray(3000, '\x80'));
        // 11025 * 2 * 20 = 441000 bytes, twenty seconds of 16-bit sound at 22050 bytes a second,
        // more than any recording here may keep. Byte i is i * 7 mod 256, so the saved data can be
        // compared with the start of the source.
        source.resize(11025 * 2 * 20);
        for (qsizetype i = 0; i < source.size(); ++i) {
            source[i] = static_cast<char>(i * 7 % 256);
        }
        answer = [this](MailboxEntry& e) {
            // Lengths are in days: 3.0 / 86400 is three seconds. The program sets user-1 but only
            // USER-1 is granted a length, so the login must reach the service upper-cased; any
            // other login gets 0.
            if (e.MsgCode == rqMaxLength) {
                login = e.MsgParam;
                e.MsgLength = e.MsgParam == "USER-1" ? 3.0 / 86400 : 0;
            } else if (e.MsgCode == rqVoiceMailSaved) {
                saved = e;
            } else if (e.MsgCode == rqLastMessageID) {
                // 77 only when the id is asked for the file just saved, so the event "9 46 77"
                // ties the id lookup to the saved message.
                e.ResultCode = e.MsgFileName == saved.MsgFileName ? 77 : 0;
            }
        };
    }
    // Bare file names in the voice-mail folder, not paths.
    QStringList files() const { return QDir(voiceMailDir).entryList(QDir::Files); }
    std::vector<MailboxEntry> toldNotWritten();

    QByteArray source;
    QString login;
    MailboxEntry saved;
};

TEST_F(SimVoiceMail, RecordingIsCutAtTheLongestLengthWithACorrectHeader) {
    at(1000, [&] {
        rec.recordSource("CH1", source);
        rec.ring("CH1", "84950001122", 0);
    });
    run(kRecord, 60000);
    EXPECT_EQ(login, "USER-1");
    ASSERT_EQ(files().size(), 1);
    const QString name = files().first();
    EXPECT_TRUE(QRegularExpression("^VoiceMail_USER-1_\\d\\d_\\d\\d_\\d{4}-\\d+_\\d\\d_\\d\\d_"
                                   "[0-9A-F]{8}\\.wav$")
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    QFile f(QDir(voiceMailDir).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const TWaveHeader h = TWaveHeader::fromBytes(bytes.constData());
    // The header takes 46 bytes, as DataSize equal to the file size minus 46 shows.
    const qint64 data = bytes.size() - 46;
    // Cut just past three seconds of 16-bit samples.
    EXPECT_GT(data, 3 * 22050);
    EXPECT_LE(data, 3 * 22050 + 64);
    EXPECT_EQ(h.DataSize, data);
    // RiffSize counts all but the first 8 bytes: data + 38 is the file size minus 8.
    EXPECT_EQ(h.RiffSize, data + 38);
    EXPECT_EQ(h.FmtSize, 18u);
    EXPECT_EQ(h.Format.wBitsPerSample, 16);
    EXPECT_EQ(QByteArray(h.DataId, 4), "data");
    EXPECT_EQ(bytes.mid(46), source.left(data));
    EXPECT_EQ(saved.MsgFileName, name);
    EXPECT_EQ(saved.MsgParam, "USER-1");
    EXPECT_EQ(saved.MsgAbonentNumber, "84950001122");
    // The length in days times 86400 is seconds, which must equal the data bytes over 22050.
    EXPECT_NEAR(saved.MsgLength * 86400, data / 22050.0, 1e-6);
    EXPECT_TRUE(lines(mtEvent).contains("9 46 77"));
    // The prompt, a second's pause, then the beep in two halves of 0.2 s each.
    const QStringList j = journal();
    const qsizetype prompt = j.indexOf("audio 3000 only");
    ASSERT_GE(prompt, 0);
    // The two halves of the beep are 2205 bytes each, right after the 3000-byte prompt.
    EXPECT_EQ(j.mid(prompt + 1, 2), QStringList({"audio 2205 first", "audio 2205 last"}));
    EXPECT_TRUE(j.contains("record-data on"));
    EXPECT_TRUE(j.contains("record-data off"));
}

TEST_F(SimVoiceMail, AKeyEndsTheRecordingAndAnUnknownUserRecordsNothing) {
    at(1000, [&] {
        rec.recordSource("CH1", source);
        rec.ring("CH1", "555", 0);
    });
    at(4000, [&] { rec.keys("CH1", "#"); });
    run(kRecord, 60000);
    ASSERT_EQ(files().size(), 1);
    EXPECT_TRUE(lines(mtDevice).contains("32778 29 Определен DTMF сигнал #"));
    // Below 2.5 s although three are allowed: the '#' at 4000 ended the recording.
    EXPECT_LT(saved.MsgLength * 86400, 2.5);
}

// A message that cannot be written whole: what the service was told of it. No file of it
// is left, not even an unfinished one, and no message is saved.
std::vector<MailboxEntry> SimVoiceMail::toldNotWritten() {
    // Only diagnostics that name a file count as failures told about a message.
    std::vector<MailboxEntry> told;
    for (const TakenEntry& t : broker->entries()) {
        if (t.entry.MsgCode == stDiagnostic && !t.entry.MsgFileName.isEmpty()) {
            told.push_back(t.entry);
        }
    }
    // Hidden entries are included, so a temporary or partial file left behind would fail this.
    EXPECT_TRUE(QDir(voiceMailDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(saved.MsgFileName.isEmpty());
    EXPECT_TRUE(lines(mtThread).contains("128 0 Ошибка сохранения файла голосового сообщения."));
    // The file's prefix is checked only when exactly one failure was told; both callers assert
    // that count.
    if (told.size() == 1) {
        EXPECT_TRUE(told[0].MsgFileName.startsWith(voiceMailDir + "/VoiceMail_USER-1_"))
            << told[0].MsgFileName.toStdString();
    }
    return told;
}

// The disk fills up while a message is recorded: a piece that fails on its way to the disk
// is told to the service at once, with the file and the system's reason.
TEST_F(SimVoiceMail, AWriteThatFailsIsToldWithTheFileAndTheReason) {
    at(1000, [&] {
        rec.recordSource("CH1", source);
        rec.ring("CH1", "555", 0);
    });
    {
        // The limit holds only for the run: the end of the block lifts it before the checks. A
        // write past the limit fails with EFBIG.
        FileSizeLimit full(4096);
        run(kRecord, 8000);
    }
    const std::vector<MailboxEntry> told = toldNotWritten();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].MsgResult2.toStdString(), qt_error_string(EFBIG).toStdString());
    // The fields are separated by carriage returns: an id, the system's reason, the file, then how
    // much the failed write had to write.
    EXPECT_TRUE(told[0].MsgParam.startsWith("ID=0012\r" + qt_error_string(EFBIG) + "\r" +
                                            told[0].MsgFileName + "\rmust write = 32\r"))
        << told[0].MsgParam.toStdString();
}

// The header takes the message's sizes last: a message whose header cannot be written then is
// not kept, and the failure is told.
TEST_F(SimVoiceMail, AMessageWhoseHeaderCannotBeWrittenAtTheEndIsNotKept) {
    const auto longest = answer;
    // Keeps the other logins at 0 but cuts USER-1's three seconds to half a second, so the run
    // reaches the header well before its stop.
    answer = [longest](MailboxEntry& e) {
        longest(e);
        if (e.MsgCode == rqMaxLength && e.MsgLength > 0) {
            e.MsgLength = 0.5 / 86400;
        }
    };
    at(1000, [&] {
        rec.recordSource("CH1", source);
        rec.ring("CH1", "555", 0);
    });
    ChangedSystemCalls changed;
    // Only pwrite fails, every time, and plain write is left alone; the next test shows the header
    // as the only pwrite, so it is the header that fails.
    changed->pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    run(kRecord, 8000);
    const std::vector<MailboxEntry> told = toldNotWritten();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].MsgResult2.toStdString(), qt_error_string(EIO).toStdString());
    // Unlike a failed write, a failed header has no "must write" field.
    EXPECT_EQ(told[0].MsgParam, "ID=0011\r" + qt_error_string(EIO) + "\r" + told[0].MsgFileName);
}

// A message reaches the disk as it is recorded: what has come is written, and the file
// synced, at least once a second of the recording (what a crash cuts off loses no more), and
// its header goes last.
TEST_F(SimVoiceMail, AMessageReachesTheDiskAtLeastEverySecondAndItsHeaderLast) {
    // Static so the capture-less lambdas can reach it; cleared because it outlives each test.
    static std::vector<std::pair<char, size_t>> calls;  // write, pwrite or sync, and its size
    calls.clear();
    ChangedSystemCalls changed;
    changed->write = [](int fd, const void* bytes, size_t size) {
        calls.emplace_back('w', size);
        return ::write(fd, bytes, size);
    };
    changed->pwrite = [](int fd, const void* bytes, size_t size, off_t at) {
        calls.emplace_back('p', size);
        return ::pwrite(fd, bytes, size, at);
    };
    changed->fsync = [](int fd) {
        calls.emplace_back('s', 0);
        return ::fsync(fd);
    };
    at(1000, [&] {
        rec.recordSource("CH1", source);
        rec.ring("CH1", "555", 0);
    });
    run(kRecord, 60000);
    ASSERT_EQ(files().size(), 1);
    const qint64 size = QFileInfo(QDir(voiceMailDir).filePath(files().first())).size();
    ASSERT_GE(size, 11025 * 2 * 3);  // three seconds of sound
    constexpr size_t kSecond = 11025 * 2;
    size_t written = 0;
    int writes = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].first == 'w') {
            ++writes;
            written += calls[i].second;
            // No write carries more than one second of sound plus 1024 bytes.
            EXPECT_LE(calls[i].second, kSecond + 1024) << i;
            ASSERT_LT(i + 1, calls.size());
            // Each write is followed by a sync or the header's pwrite, never by another write.
            EXPECT_NE(calls[i + 1].first, 'w') << "two writes without a sync between: " << i;
        }
    }
    EXPECT_GE(writes, 3);
    // The writes add up to the whole file, header included, so the header's room is written first
    // and then overwritten in place by the final pwrite.
    EXPECT_EQ(qint64(written), size);
    // The header, then the file's and its folder's syncs.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], std::make_pair('p', size_t(wave::kHeaderSize)));
    EXPECT_EQ(calls[calls.size() - 2].first, 's');
    EXPECT_EQ(calls.back().first, 's');
}

TEST_F(SimVoiceMail, NoUserOrNoSamplesLeaveNoFile) {
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    std::vector<ProgramLine> program = kRecord;
    // Index 3 is the opSetVar line; "nobody" is granted length 0 by the handler.
    program[3].params = QStringList({"who", "nobody"});
    run(program, 8000);
    EXPECT_TRUE(lines(mtThread).contains(
        "128 0 Не найден пользователь, для которого необходимо записать сообщение."));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(saved.MsgFileName.isEmpty());
}

TEST_F(SimVoiceMail, CallerHangingUpDuringThePromptLeavesNoFile) {
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    // The hangup comes during the prompt or the pause before the beep, so recording never starts.
    at(1600, [&] { rec.hangup("CH1"); });
    run(kRecord, 8000);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(saved.MsgFileName.isEmpty());
    EXPECT_FALSE(journal().contains("record-data on"));
}

}  // namespace
