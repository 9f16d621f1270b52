// Whole calls on a scripted channel: what the recorder was asked to do and what the
// thread posted to the service, with the system's own texts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "time/tdatetime.h"

#include "channel/mailbox_codes.h"
#include "channel/step_result.h"
#include "files/fifo_test_util.h"
#include "program/opcode.h"
#include "testing/channel_rig.h"

namespace {

using M = FakeChannel;

// `expected` appears in `actual` in this order, other lines between them allowed.
::testing::AssertionResult inOrder(const QStringList& actual, const QStringList& expected) {
    // The search start; each expected line must be found at or after it, so order is enforced
    // while other lines may sit between matches.
    qsizetype at = 0;
    for (const QString& e : expected) {
        const qsizetype found = actual.indexOf(e, at);
        if (found < 0) {
            return ::testing::AssertionFailure()
                   << "missing or out of order: \"" << e.toStdString() << "\"\nin:\n"
                   << actual.join('\n').toStdString();
        }
        // Moving one past the match means two equal expected lines need two separate actual lines:
        // expected {"A", "A"} fails against a single "A".
        at = found + 1;
    }
    // An empty expected list always succeeds.
    return ::testing::AssertionSuccess();
}

// Lines as the rig prints them: entry kind, code, the opcode of the command that was running (0
// for none), then the text; kind 1 is the thread's own status, as lines(mtThread) filtered by "128
// " shows.
const QString kStarted = "1 103 0 Выполнение начато";
const QString kDone = "1 104 0 Выполнение закончено успешно";
const QString kStopped = "1 109 0 Выполнение прекращено";
const QString kEnd = "1 110 0 Автосекретарь завершил работу";
// The third field 23 equals the pick-up command's code in "2 23 0 Взять трубку", so the loop
// closing is reported under pick-up even when the thread goes off hook by itself after the rings.
const QString kLoopClosed = "3 32784 23 Шлейф замкнут, трубка поднята с телефонного аппарата";
const QString kLoopOpen = "3 32783 24 Шлейф разомкнут, трубка положена на аппарат";

// Each case builds a fresh rig; prompts and voice messages are written into one temporary
// directory that serves as both the audio and the voice-mail directory.
class CallTest : public ::testing::Test {
protected:
    // Bytes are written as given under the exact name, so a case controls both the file's case and
    // its format.
    void writePrompt(const QString& name, const QByteArray& wav) {
        QFile f(QDir(dir.path()).filePath(name));
        // An ASSERT inside a void helper only leaves the helper; the calling case goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }
    ChannelRig& rig(const std::vector<ProgramLine>& lines, bool handset = false) {
        // The old rig, with its thread and scripted channel, is torn down before the next one is
        // built, so cases that loop over rig() never run two threads at once.
        rig_.reset();
        rig_ = std::make_unique<ChannelRig>(lines, handset);
        // Options are set after construction and before start, the window the thread's header
        // allows for them.
        rig_->thread->options().AudioDir = dir.path();
        rig_->thread->options().VoiceMailDir = dir.path();
        return *rig_;
    }
    // Runs the call to its end; the thread is stopped at `stopAtMs` if it is still running.
    QStringList run(int64_t stopAtMs = 60000) {
        // The stop is scheduled on the channel's clock before the thread starts, so a program that
        // would wait for ever still ends; 60000 ms leaves room for a whole call.
        rig_->channel->at(stopAtMs, [this] { rig_->thread->Terminate(); });
        rig_->start();
        // EXPECT rather than ASSERT, so the lines are still returned and checked when the thread
        // did not end.
        EXPECT_TRUE(rig_->finish());
        return rig_->lines();
    }
    // The value a program logged with "opLogEvent 200 %VAR%".
    QStringList logged() const {
        // Only event lines with code 200 are kept, which is the code logVar uses.
        QStringList out;
        for (const QString& l : rig_->lines(mtEvent)) {
            if (l.startsWith("200 ")) {
                // Drops the code and the opLogEvent command number 46: "200 46 789" gives "789",
                // and an empty variable gives "".
                out << l.mid(QString("200 46 ").size());
            }
        }
        return out;
    }
    static ProgramLine logVar(const char* name) {
        // Parameters are upper-cased when the thread takes the program, so logVar("VAR") and a
        // variable created as "var" name the same thing.
        return {opLogEvent, {"200", QString("%") + name + "%"}};
    }

    QTemporaryDir dir;
    std::unique_ptr<ChannelRig> rig_;
};

// The caller's number arrives between the two rings and is still there for opGetANI after the
// thread has gone off hook.
TEST_F(CallTest, AnsweredAtTheRingCountWithTheCallersNumber) {
    auto& r = rig({{opBegin, {}},
                   {opWaitRing, {"2"}},
                   {opGetANI, {"ani"}},
                   {opLogEvent, {"50", "Звонок от %Ani%"}},
                   {opEnd, {}}});
    r.channel->at(1000, M::message(RM_RING, 1));
    r.channel->at(1100, M::callerId("84951234567"));
    r.channel->at(5000, M::message(RM_RING, 2));
    const QStringList lines = run();
    // The first eight lines: compiling, the four start-up steps each reported under code 127, the
    // start, then the first traced command; opBegin leaves no trace.
    EXPECT_EQ(lines.mid(0, 8), QStringList({
                                   "1 101 0 -=============== Компиляция начата ===============-",
                                   "1 102 0 Компиляция успешно завершена",
                                   "1 127 0 - СОМ-объект VelmorChannelClient создан успешно",
                                   "1 127 0 - Подключились к каналу успешно",
                                   "1 127 0 - Телефонная линия подключена",
                                   "1 127 0 - Канал настроен успешно",
                                   kStarted,
                                   "2 11 0 Ожидать дозвон",
                               }));
    // From index 8 on: the incoming-call event "5 1 11 " comes before the description of ring #1,
    // and the logged text is upper-cased with the variable expanded.
    EXPECT_EQ(lines.mid(8), QStringList({
                                "5 1 11 ",
                                "3 32770 11 Поступил сигнал #1",
                                "3 32771 11 Определился номер звонящего абонента 84951234567",
                                "3 32770 11 Поступил сигнал #2",
                                kLoopClosed,
                                "2 31 0 Получить номер ANI",
                                "2 46 0 Зафиксировать событие",
                                "5 50 46 ЗВОНОК ОТ 84951234567",
                                kLoopOpen,
                                kDone,
                                kEnd,
                            }));
    // Off hook at the second ring, then half a second of pause before the next command.
    EXPECT_GE(r.timeOf(mtCommand, opGetANI), 5500);
    EXPECT_LT(r.timeOf(mtCommand, opGetANI), 5700);
    // The whole conversation with the recorder: attach, one line-state poll, tuning, off hook at
    // the ring, on hook at the end, then detach.
    EXPECT_EQ(r.channel->journal(),
              QStringList({"Connect CH1 1", "GetLineState", "SetOutput -1", "SetDTMFDetect -1",
                           "OffHook", "OnHook", "Disconnect"}));
    // A device entry carries the first bytes of the recorder's message (its event time).
    const MailboxEntry ring = r.entries()[9].entry;
    EXPECT_EQ(ring.MsgData[4], 0x02);
    EXPECT_EQ(ring.MsgData[8 + 7], 0x40);  // 46000.5 as a little-endian double
    EXPECT_EQ(ring.MsgData[48], 0);
}

// The first message the thread sees carries ring number 2.
TEST_F(CallTest, RingsCountFromTheFirstRingTheThreadSees) {
    auto& r = rig({{opBegin, {}}, {opWaitRing, {"3"}}, {opEnd, {}}});
    // The answer comes at the message numbered 3, although only two rings reach the thread, so the
    // count follows the recorder's ring number.
    r.channel->at(1000, M::message(RM_RING, 2));
    r.channel->at(2000, M::message(RM_RING, 3));
    const QStringList lines = run();
    EXPECT_FALSE(lines.contains("5 1 11 "));  // ring 1 was never seen: no incoming-call event
    EXPECT_TRUE(inOrder(lines, {"3 32770 11 Поступил сигнал #3", kLoopClosed, kDone}));
}

// A count of 0 still goes off hook, at the first ring.
TEST_F(CallTest, WaitRingZeroEndsAtTheFirstRing) {
    auto& r = rig({{opBegin, {}}, {opWaitRing, {"0"}}, {opEnd, {}}});
    r.channel->at(1000, M::message(RM_RING, 1));
    EXPECT_TRUE(inOrder(run(), {"5 1 11 ", "3 32770 11 Поступил сигнал #1", kLoopClosed, kDone}));
}

// A missed call ends the wait for rings without going off hook and without an error entry; the
// program starts over until the stop at 10000 ms.
TEST_F(CallTest, MissedCallRestartsWithoutAnErrorText) {
    auto& r = rig({{opBegin, {}}, {opWaitRing, {"3"}}, {opEnd, {}}});
    r.channel->at(1000, M::message(RM_RING, 1));
    // The missed-call message carries the caller's number as its text argument, and that number
    // appears in the description.
    TRecorderMessage missed(RM_MISSED_CALL);
    missed.setArgText32("777");
    r.channel->at(2000, missed);
    const QStringList lines = run(10000);
    // A wait posts the events of a message before the message's own description.
    EXPECT_TRUE(inOrder(lines, {"2 11 0 Ожидать дозвон", "5 1 11 ", "5 2 11 ",
                                "3 32774 11 Определен не отвеченный вызов 777",
                                "2 11 0 Ожидать дозвон", kStopped, kEnd}));
    EXPECT_TRUE(r.lines(mtThread).filter("128 ").isEmpty());
    EXPECT_FALSE(r.channel->journal().contains("OffHook"));
}

// The prompt is 20000 samples of 8-bit sound at 11025 per second, so it goes out in one piece of
// 11025 and one of 8975.
TEST_F(CallTest, PromptIsSentInPiecesAndAKeyCutsItShortIntoTheTypeAhead) {
    writePrompt("Hello.wav", waveFile(QByteArray(20000, 'x')));
    auto& r = rig({{opBegin, {}},
                   {opWaitRing, {"1"}},
                   {opPlayFile, {"hello.wav"}},
                   {opPlayFile, {"hello.wav"}},  // the key is waiting: plays nothing
                   {opInputCount, {"var", "3", "5", ""}},
                   logVar("VAR"),
                   {opPlayFile, {"hello.wav"}},
                   {opEnd, {}}});
    // Key 7 arrives while the first piece of the first play is out: the play is stopped, and the
    // key waits in the type-ahead.
    r.channel->at(1000, M::message(RM_RING, 1));
    r.channel->at(2000, M::key('7'));
    r.channel->at(3000, M::key('8'));
    r.channel->at(3100, M::key('9'));
    const QStringList lines = run();
    // The 7 pressed during the prompt leads the input; 8 and 9 complete its count of 3.
    EXPECT_EQ(logged(), QStringList({"789"}));
    EXPECT_TRUE(
        inOrder(lines, {"2 12 0 Проиграть звуковой файл", "3 32778 12 Определен DTMF сигнал 7",
                        "2 12 0 Проиграть звуковой файл", "2 25 0 Ожидать ввода абонента",
                        "3 32778 25 Определен DTMF сигнал 8", kDone}));
    EXPECT_TRUE(lines.filter("Сообщение с количеством").isEmpty());  // play counts not logged
    // In these journals the last field of SendAudioData is 1 for a first piece, 0 for a middle
    // one, 2 for a last one and 3 for a single piece that is both.
    EXPECT_TRUE(
        inOrder(r.channel->journal(), {"OffHook", "SendAudioData 11025 1", "StopAudio",
                                       // the last prompt plays whole: two pieces, no stop
                                       "SendAudioData 11025 1", "SendAudioData 8975 2", "OnHook"}));
    EXPECT_EQ(r.channel->journal().filter("StopAudio").size(), 1);
    // The cut-short play sent only its first 11025 samples; the skipped play sent none; the last
    // one sent all 20000.
    EXPECT_EQ(r.channel->played.size(), 11025 + 20000);
}

// Formats: 8-bit at 11025 per second with a LIST chunk plays; 16-bit or 22050 per second is
// refused as unsupported; an unreadable name is a read/write error.
TEST_F(CallTest, PromptFilesAreCheckedAndOnlyTheirSamplesPlayed) {
    writePrompt("short.wav", waveFile(QByteArray(3000, 'a'), 11025, 8, true));
    writePrompt("wide.wav", waveFile(QByteArray(3000, 'a'), 11025, 16));
    writePrompt("fast.wav", waveFile(QByteArray(3000, 'a'), 22050, 8));
    struct Case {
        const char* file;
        const char* error;
        // The diagnostic is matched by its end: the name is upper-cased and follows the directory,
        // as "/MISSING.WAV" shows.
        const char* diagnosticPath;  // empty: no diagnostic
    } cases[] = {
        {"short.wav", "", ""},
        {"wide.wav", "Неподдерживаемый формат звукового файла.", ""},
        {"fast.wav", "Неподдерживаемый формат звукового файла.", ""},
        {"missing.wav", "Ошибка чтения/записи звукового файла.", "/MISSING.WAV"},
        {"../short.wav", "Ошибка чтения/записи звукового файла.", "../SHORT.WAV"},
    };
    for (const Case& c : cases) {
        auto& r = rig({{opBegin, {}}, {opPickUp, {}}, {opPlayFile, {c.file}}, {opEnd, {}}});
        // A 1000 ms stop is enough: pick-up and a 3000-sample play end well before it, and a
        // failing case only restarts until then.
        const QStringList lines = run(1000);
        const QStringList errors = r.lines(mtThread).filter("128 0 ");
        const QStringList diagnostics = r.lines(mtThread).filter("129 0 ID=0007\r");
        // An empty error text marks the case that must play.
        if (*c.error == 0) {
            EXPECT_TRUE(errors.isEmpty()) << c.file;
            // one piece holding all samples; the LIST chunk before them is not played
            EXPECT_TRUE(inOrder(r.channel->journal(), {"SendAudioData 3000 3", "OnHook"}));
            EXPECT_EQ(r.channel->played, QByteArray(3000, 'a'));
            EXPECT_TRUE(lines.contains(kDone));
        } else {
            ASSERT_FALSE(errors.isEmpty()) << c.file;
            EXPECT_EQ(errors.first(), QString("128 0 ") + c.error) << c.file;
            EXPECT_TRUE(r.channel->played.isEmpty()) << c.file;
        }
        if (*c.diagnosticPath) {
            ASSERT_FALSE(diagnostics.isEmpty()) << c.file;
            EXPECT_TRUE(diagnostics.first().endsWith(c.diagnosticPath)) << c.file;
        } else {
            EXPECT_TRUE(diagnostics.isEmpty()) << c.file;
        }
    }
}

// Parameters in order: variable, end keys or count, time-out in seconds, default value.
TEST_F(CallTest, InputEndsByEndKeyByCountOrByTimeOutWithTheDefault) {
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opInputUntilKey, {"a", "#", "3", "0"}},
                   logVar("A"),
                   {opInputUntilKey, {"a", "#1", "3", "0"}},
                   logVar("A"),
                   {opInputCount, {"b", "2", "5", "99"}},
                   logVar("B"),
                   {opInputCount, {"b", "0", "5", "99"}},
                   logVar("B"),
                   {opEnd, {}}});
    // First input: 1, then 2 within the 3-second time-out of the last key, then # ends it, giving
    // "12" without the end key.
    r.channel->at(1000, M::key('1'));
    r.channel->at(3500, M::key('2'));  // 2.5 s after the first: the time-out restarts per key
    r.channel->at(3600, M::key('#'));
    // The second input ends at once on #, so the value is empty although its default is "0".
    r.channel->at(4000, M::key('#'));  // the end key alone: an empty input
    // then no keys: 5 s time-out, default after 6 s
    const QStringList lines = run();
    // The count input with no keys falls back to its default 99; the count-0 input gives an empty
    // value.
    EXPECT_EQ(logged(), QStringList({"12", "", "99", ""}));
    EXPECT_TRUE(
        inOrder(lines, {"3 32778 13 Определен DTMF сигнал 1", "3 32778 13 Определен DTMF сигнал #",
                        "1 113 25 Время ожидания вышло", kDone}));
    // The first stTimeout belongs to the count input, since both until-key inputs ended by their
    // end key.
    const int64_t timeout = r.timeOf(mtThread, stTimeout);
    const int64_t started = r.timeOf(mtCommand, opInputCount);
    EXPECT_GE(timeout - started, 6000);
    EXPECT_LT(timeout - started, 6200);
}

// The prompt is 30000 samples, about 2.7 s, so each key arrives while a prompt is still playing.
TEST_F(CallTest, TypeAheadEndingInTheEndKeyOrLongEnoughCompletesAtOnce) {
    writePrompt("p.wav", waveFile(QByteArray(30000, 'x')));
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opPlayFile, {"p.wav"}},
                   {opInputUntilKey, {"a", "#", "3", "0"}},
                   logVar("A"),
                   {opPlayFile, {"p.wav"}},
                   {opInputCount, {"b", "1", "3", "0"}},
                   logVar("B"),
                   {opEnd, {}}});
    // # stops the first prompt and becomes the type-ahead; the until-key input finishes on it at
    // once, and the value keeps the end key ("#"), unlike a live input.
    r.channel->at(500, M::key('#'));
    // 5 stops the second prompt, and the count-1 input is complete from the type-ahead alone.
    r.channel->at(1500, M::key('5'));
    run();
    EXPECT_EQ(logged(), QStringList({"#", "5"}));
}

// The box number is taken by a count input, the pin by an until-key input; only the pin's keys are
// masked.
TEST_F(CallTest, PasswordKeysNeverReachTheLogInTheClear) {
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opInputCount, {"box", "2", "5", ""}},
                   {opInputUntilKey, {"pin", "#", "5", ""}},
                   {opCheckBoxPassword, {"box", "pin", "ok"}},
                   {opEnd, {}}});
    // Keys 100 ms apart: 4 and 2 fill the box number, 9, 3 and # the pin.
    for (auto [t, k] : {std::pair{1000, '4'}, {1100, '2'}, {1200, '9'}, {1300, '3'}, {1400, '#'}}) {
        r.channel->at(t, M::key(k));
    }
    QString password;
    // The broker gets the entered pin in MsgResult2 and answers "1" in MsgParam.
    r.broker->answer = [&](MailboxEntry& e) {
        if (e.MsgCode == rqBoxPassword) {
            password = e.MsgResult2;
            e.MsgParam = "1";
        }
    };
    const QStringList lines = run();
    // The pin arrives without its end key.
    EXPECT_EQ(password, "93");
    EXPECT_TRUE(
        inOrder(lines, {"3 32778 25 Определен DTMF сигнал 4", "3 32778 13 Определен DTMF сигнал •",
                        "3 32778 13 Определен DTMF сигнал •", "2 36 0 Проверить пароль ящика №42",
                        "1 118 36 42", kDone}));
    for (const TakenEntry& t : r.entries()) {
        if (t.entry.MsgWithCmd == opInputUntilKey && t.entry.MsgCode == RM_DTMF) {
            EXPECT_EQ(t.entry.MsgData[16], 0);  // the key index is blanked in the bytes too
        }
    }
}

// Dialling keeps only digits and the flash mark: spaces, parentheses and dashes of "8 (495)
// 123-45-67" are dropped.
TEST_F(CallTest, DialFiltersTheNumberAndReportsIt) {
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opInputCount, {"ext", "3", "5", ""}},
                   {opDial, {"8 (495) 123-45-67"}},
                   {opDial, {"F%EXT%"}},
                   {opDial, {" - "}},
                   {opEnd, {}}});
    // The extension 105 is typed before the dial that uses it.
    r.channel->at(1000, M::key('1'));
    r.channel->at(1100, M::key('0'));
    r.channel->at(1200, M::key('5'));
    // F becomes F followed by FlashTime divided by ten: 300 gives F30, so "F%EXT%" with 105
    // becomes "F30105".
    r.thread->options().FlashTime = 300;
    const QStringList lines = run();
    // Each dialled digit comes back as a DTMF description while the dial runs, and the dialled
    // number is posted as event 4.
    EXPECT_TRUE(inOrder(lines, {"2 22 0 Набрать номер", "2 0 22 Перед преобр-ем: 8 (495) 123-45-67",
                                "2 0 22 После преобр-я: 84951234567",
                                "3 32778 22 Определен DTMF сигнал 8", "5 4 22 84951234567",
                                "2 0 22 Перед преобр-ем: F%EXT%", "2 0 22 После преобр-я: F30105",
                                "5 4 22 F30105", "2 0 22 Перед преобр-ем:  - ", kDone}));
    // " - " filters to nothing: no after-filter line and no dial for it.
    EXPECT_TRUE(lines.filter("После преобр-я:  ").isEmpty());
    EXPECT_TRUE(inOrder(r.channel->journal(), {"Dial 84951234567 2", "Dial F30105 2", "OnHook"}));
    EXPECT_EQ(r.channel->journal().filter("Dial").size(), 2);
}

// Without FlashTime set, F becomes F10.
TEST_F(CallTest, AFlashAloneReturnsAtOnceAndFailsWhenTheRecorderRefuses) {
    auto& r = rig({{opBegin, {}}, {opPickUp, {}}, {opDial, {"F"}}, {opDial, {"F"}}, {opEnd, {}}});
    // Only the first Dial fails; every later Dial is taken.
    r.channel->failNext("Dial", static_cast<int32_t>(0x80040207u), 1);
    const QStringList lines = run(20000);
    // The first flash fails: reported, the channel re-attached, the program started over.
    // Then each flash is done as soon as the recorder took it, before its dial-done report.
    EXPECT_TRUE(inOrder(
        lines, {"2 0 22 После преобр-я: F10", "1 128 0 Ошибка набора номера.",
                "1 127 0 - Подключились к каналу успешно", "1 127 0 - Канал настроен успешно",
                "2 0 22 После преобр-я: F10", "2 0 22 После преобр-я: F10", kDone}));
    // No dial-done event 4 is posted for a flash, since each returns as soon as the recorder took
    // it.
    EXPECT_TRUE(lines.filter("5 4 22").isEmpty());
    // The failure hangs up, detaches and attaches again before the program starts over.
    EXPECT_TRUE(inOrder(r.channel->journal(), {"Dial F10 2", "OnHook", "Disconnect",
                                               "Connect CH1 1", "Dial F10 2", "Dial F10 2"}));
}

// With neither the digit echo nor the dial-done report, only the dial's own time limit ends it.
TEST_F(CallTest, DialWithoutAnyReportTimesOutAsAFailure) {
    auto& r = rig({{opBegin, {}}, {opPickUp, {}}, {opDial, {"123"}}, {opEnd, {}}});
    r.channel->echoDial = false;
    r.channel->reportDialDone = false;
    // The 200000 ms stop lies far beyond the limit, so the failure is the dial's own.
    run(200000);
    EXPECT_TRUE(inOrder(r.lines(), {"1 128 0 Ошибка набора номера."}));
    const int64_t failed = r.timeOf(mtThread, stRunError);
    // The failure lands between 61000 and 61500 ms after the clock starts.
    EXPECT_GE(failed, 61000);
    EXPECT_LT(failed, 61500);
}

// Busy while dialling hangs up and starts the program over, with no error entry.
TEST_F(CallTest, BusyWhileDiallingHangsUpAndRestartsQuietly) {
    auto& r = rig({{opBegin, {}}, {opPickUp, {}}, {opDial, {"123"}}, {opEnd, {}}});
    r.channel->echoDial = false;
    r.channel->reportDialDone = false;
    // Eleven busy messages land at once; each gets its own description.
    r.channel->at(100, [&] {
        for (int i = 0; i < 11; ++i) {
            r.channel->push(M::message(RM_BUSY));
        }
    });
    r.channel->at(9000, [&] { r.thread->Terminate(); });
    const QStringList lines = run();
    EXPECT_EQ(lines.filter("3 32779 22 Линия занята").size(), 11);
    EXPECT_TRUE(r.lines(mtThread).filter("128 ").isEmpty());
    // After a busy line, on hook, then the program's pick-up again.
    EXPECT_TRUE(inOrder(lines, {"3 32779 22 Линия занята", kLoopOpen, "2 23 0 Взять трубку"}));
}

// The results logged show the mapping: 0 answered, 1 busy, 2 no answer, and an ended talk leaves
// the variable as it was.
TEST_F(CallTest, WaitAnswerAnsweredBusyNoAnswerAndTalkEnd) {
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opWaitAnswer, {"ans", "10"}},
                   logVar("ANS"),
                   {opWaitAnswer, {"ans", "10"}},
                   logVar("ANS"),
                   {opWaitAnswer, {"ans", "10"}},
                   logVar("ANS"),
                   {opSetVar, {"ans", "x"}},
                   {opWaitAnswer, {"ans", "10"}},
                   logVar("ANS"),
                   {opEnd, {}}});
    // Ringback alone does not end the first wait; the remote answer at 2000 ms does.
    r.channel->at(1000, M::message(RM_RINGBACK));
    r.channel->at(2000, M::message(RM_REMOTE_ANSWER));
    r.channel->at(3000, M::message(RM_BUSY));
    // the third wait sees nothing and times out after 11 s
    r.channel->at(16000, M::message(RM_TALK_END));
    const QStringList lines = run();
    EXPECT_EQ(logged(), QStringList({"0", "1", "2", "X"}));
    EXPECT_TRUE(inOrder(
        lines, {"2 26 0 Ожидать, пока абонент не возьмет трубку", "5 6 26 ",
                "3 32789 26 Сигнал контроля посылки вызова", "5 7 26 ",
                "3 32785 26 Удаленный абонент поднял трубку телефона", "5 6 26 ", "5 8 26 ",
                "3 32779 26 Линия занята", "5 6 26 ", "1 113 26 Время ожидания вышло ", "5 8 26 ",
                "5 6 26 ", "3 32787 26 Определено окончание телефонного разговора", kDone}));
    // Measured from the third wait's start event (index 2 of evWaitAnswer): a parameter of 10
    // waits 11 s.
    const int64_t waited = r.timeOf(mtThread, stTimeout) - r.timeOf(mtEvent, evWaitAnswer, 2);
    EXPECT_GE(waited, 11000);
    EXPECT_LT(waited, 11200);
}

// The second rig argument turns the handset handling on.
TEST_F(CallTest, HandsetLiftedDuringInputWaitsForItToGoDown) {
    auto& r = rig(
        {{opBegin, {}}, {opPickUp, {}}, {opInputCount, {"a", "3", "20", ""}}, {opEnd, {}}}, true);
    // From 500 ms the channel stops confirming hook changes, so the thread's own on hook after the
    // lift is not seen.
    r.channel->at(500, [&] { r.channel->confirmHook = false; });
    r.channel->at(1000, M::message(RM_HANDSET_LIFTED));
    // The program starts over only after the loop opens; the stop follows 100 ms later.
    r.channel->at(4000, M::message(RM_LOOP_OPEN));
    r.channel->at(4100, [&] { r.thread->Terminate(); });
    const QStringList lines = run();
    // The handset event and the loop-open description are posted under command 0, outside any
    // program step, and the loop-open text gets a "WCE" prefix.
    EXPECT_TRUE(inOrder(
        lines, {"3 32788 25 Поднята трубка телефона во время работы автоответчика или в то время, "
                "когда замыкание шлейфа телефонной линии произведено устройством записи",
                "5 3 0 ", "3 32783 0 WCE Шлейф разомкнут, трубка положена на аппарат",
                "2 23 0 Взять трубку", kStopped}));
    EXPECT_TRUE(r.lines(mtThread).filter("128 ").isEmpty());
    EXPECT_TRUE(inOrder(r.channel->journal(), {"OffHook", "OnHook", "OffHook"}));
}

// With the setting off, the lift is only reported; the input goes on and takes 3.
TEST_F(CallTest, HandsetLiftedIsOnlyLoggedWhenTheServiceSettingIsOff) {
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opInputCount, {"a", "1", "20", ""}},
                   logVar("A"),
                   {opEnd, {}}});
    r.channel->at(1000, M::message(RM_HANDSET_LIFTED));
    r.channel->at(2000, M::key('3'));
    run();
    EXPECT_EQ(logged(), QStringList({"3"}));
}

// The loop closing while the line itself is on hook is taken as an extension's handset.
TEST_F(CallTest, ExtensionPickedUpWhileRingingIsAHandsetLift) {
    auto& r = rig({{opBegin, {}}, {opWaitRing, {"2"}}, {opEnd, {}}});
    r.channel->at(1000, M::message(RM_RING, 1));
    r.channel->at(1500, M::message(RM_LOOP_CLOSED));
    // The loop opens at 9000 ms; only then is the wait for rings run again, before the stop at
    // 9500.
    r.channel->at(9000, M::message(RM_LOOP_OPEN));
    r.channel->at(9500, [&] { r.thread->Terminate(); });
    const QStringList lines = run();
    EXPECT_TRUE(
        inOrder(lines, {"3 32784 11 Шлейф замкнут, трубка поднята с телефонного аппарата", "5 3 0 ",
                        "3 32783 0 WCE Шлейф разомкнут, трубка положена на аппарат",
                        "2 11 0 Ожидать дозвон", kStopped}));
    EXPECT_FALSE(r.channel->journal().contains("OnHook"));  // the line itself was on hook
}

// The prompt is long enough, 50000 samples, to still be playing when the line is lost.
TEST_F(CallTest, LineLostPutsTheLineOnHookAndReattaches) {
    writePrompt("p.wav", waveFile(QByteArray(50000, 'x')));
    auto& r = rig({{opBegin, {}}, {opPickUp, {}}, {opPlayFile, {"p.wav"}}, {opEnd, {}}});
    // lineOffPolls of 1 makes the next line-state poll report no line once, so the first attach
    // after the loss sees no line and retries.
    r.channel->at(2000, [&] {
        r.channel->push(M::message(RM_LINE_OFF));
        r.channel->lineOffPolls = 1;
    });
    r.channel->at(30000, [&] { r.thread->Terminate(); });
    r.channel->confirmHook = true;
    const QStringList lines = run();
    EXPECT_TRUE(inOrder(
        lines, {"3 32781 12 Линия отключена",
                "1 128 0 Линия отключена или прервано соединение с программой записи.",
                "1 127 0 - Подключились к каналу успешно", "1 106 0 Телефонная линия не подключена",
                "1 127 0 - Телефонная линия подключена", "1 127 0 - Канал настроен успешно",
                "2 23 0 Взять трубку"}));
    // The first piece is stopped, the line put on hook and the channel detached before it attaches
    // and polls the line twice.
    EXPECT_TRUE(inOrder(r.channel->journal(),
                        {"SendAudioData 11025 1", "StopAudio", "OnHook", "Disconnect",
                         "Connect CH1 1", "GetLineState", "GetLineState", "SetOutput -1"}));
    // The line failure and the first start-up failure after it are not forwarded.
    for (const TakenEntry& t : r.entries()) {
        if (t.entry.MsgCode == stRunError) {
            EXPECT_TRUE(t.entry.NotifyConsole);
        }
        if (t.entry.MsgCode == stChannelFailed) {
            EXPECT_FALSE(t.entry.NotifyConsole);
        }
    }
    // The sixth progress report, the line connected on the second attach, comes at least 5 s after
    // the line-step failure, the retry's wait.
    EXPECT_GE(r.timeOf(mtThread, stProgress, 5) - r.timeOf(mtThread, stChannelFailed), 5000);
}

// Losing the recorder ends the wait for rings, and the thread attaches again.
TEST_F(CallTest, RecorderLinkLostDisconnectsAndReattaches) {
    auto& r = rig({{opBegin, {}}, {opWaitRing, {"1"}}, {opEnd, {}}});
    r.channel->at(1000, M::message(RM_LINK_LOST));
    r.channel->at(8000, [&] { r.thread->Terminate(); });
    const QStringList lines = run();
    EXPECT_TRUE(
        inOrder(lines, {"3 65791 11 Соединение с программой записи прервано",
                        "1 128 0 Линия отключена или прервано соединение с программой записи.",
                        "1 127 0 - Подключились к каналу успешно",
                        "1 127 0 - Канал настроен успешно", "2 11 0 Ожидать дозвон"}));
    // Two Disconnect calls are journalled before the channel is connected again.
    EXPECT_TRUE(inOrder(r.channel->journal(), {"Disconnect", "Disconnect", "Connect CH1 1"}));
}

// The program has no end; with no ring it waits until the stop at 40000 ms after start-up
// succeeds.
TEST_F(CallTest, StartUpRetriesForwardOnlyTheFirstFailureOfEachLoop) {
    auto& r = rig({{opBegin, {}}, {opWaitRing, {"1"}}});
    // Two creations fail, then two connects, then the first tuning call; the SetOutput failure
    // code counts as success.
    r.backend->failCreations = 2;
    r.channel->failNext("Connect", static_cast<int32_t>(0x80040204u), 2);
    r.channel->failNext("SetOutput", static_cast<int32_t>(0x80041212u));  // counts as success
    r.channel->failNext("SetDTMFDetect", static_cast<int32_t>(0x80040201u));
    const QStringList lines = run(40000);
    QStringList forwarded;
    for (const TakenEntry& t : r.entries()) {
        // Only the two start-up failure kinds are collected, with whether the console was told and
        // the text.
        if (t.entry.MsgCode == stComFailed || t.entry.MsgCode == stChannelFailed) {
            forwarded << QString("%1 %2").arg(t.entry.NotifyConsole).arg(t.entry.MsgParam);
            EXPECT_EQ(t.entry.ErrorText, t.entry.MsgParam);
        }
    }
    // In each retry loop the first failure goes to the console (1) and repeats do not (0); tuning
    // failed once, so only once.
    EXPECT_EQ(forwarded, QStringList({"1 Не удалось создать СОМ-объект VelmorChannelClient",
                                      "0 Не удалось создать СОМ-объект VelmorChannelClient",
                                      "1 Не удалось подключиться к каналу($0004)",
                                      "0 Не удалось подключиться к каналу($0004)",
                                      "1 Не удалось настроить канал ($0001)"}));
    EXPECT_TRUE(inOrder(lines, {"1 127 0 - Канал настроен успешно", kStarted}));
    // Two creation attempts are at least 5 s apart.
    EXPECT_GE(r.timeOf(mtThread, stComFailed, 1) - r.timeOf(mtThread, stComFailed, 0), 5000);
}

// With the line never connected, the line step keeps failing and the thread sleeps between tries.
TEST_F(CallTest, StopDuringAStartUpRetryEndsTheThread) {
    auto& r = rig({{opBegin, {}}});
    r.channel->lineConnected = false;
    r.start();
    // Busy-polls until the first line failure is posted, so the stop arrives during a retry sleep.
    while (r.timeOf(mtThread, stChannelFailed) < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    r.thread->Terminate();
    ASSERT_TRUE(r.finish());
    const QStringList lines = r.lines();
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({kStopped, kEnd}));
    // The stop cuts the 5-second sleep short.
    EXPECT_LT(r.clock.elapsedMs(), 5000);  // the 5-second sleep ended at once
}

// Opcode 5 is no known command, so the program fails at its first step, before any wait.
TEST_F(CallTest, FailureBeforeAnyWaitRestartsOnlyAfterFiveSeconds) {
    auto& r = rig({{opBegin, {}}, {5, {}}});
    r.start();
    // Waits for the third failure so there are two gaps to measure.
    while (r.timeOf(mtThread, stRunError, 2) < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    r.thread->Terminate();
    ASSERT_TRUE(r.finish());
    const QStringList errors = r.lines(mtThread).filter("128 ");
    EXPECT_EQ(errors.first(), "128 0 Неизвестная команда алгоритма.");
    const int64_t first = r.timeOf(mtThread, stRunError, 0);
    const int64_t second = r.timeOf(mtThread, stRunError, 1);
    // A failure soon after a start waits out the rest of 5 s before the next start.
    EXPECT_GE(second - first, 5000);
    EXPECT_TRUE(r.lines(mtCommand).isEmpty());  // an unknown command has no trace
}

// Every kind of wait, each in its own program, must end within 200 ms of a stop at 3000 ms.
TEST_F(CallTest, StopRequestEndsEveryKindOfWaitPromptly) {
    writePrompt("p.wav", waveFile(QByteArray(200000, 'x')));
    const std::vector<ProgramLine> waits[] = {
        {{opWaitRing, {"1"}}},
        {{opPlayFile, {"p.wav"}}},
        {{opInputUntilKey, {"a", "#", "100", ""}}},
        {{opInputCount, {"a", "5", "100", ""}}},
        {{opDial, {"123"}}},
        {{opWaitAnswer, {"a", "100"}}},
        {{opPause, {"100000"}}},
        {{opPickUp, {}}},
        {{opHangUp, {}}},
    };
    for (const auto& wait : waits) {
        std::vector<ProgramLine> program = {{opBegin, {}}};
        // The rings wait needs an on-hook line, and the pick-up case is itself the wait; every
        // other wait follows a pick-up.
        if (wait[0].opcode != opWaitRing && wait[0].opcode != opPickUp) {
            program.push_back({opPickUp, {}});
        }
        program.insert(program.end(), wait.begin(), wait.end());
        program.push_back({opEnd, {}});
        auto& r = rig(program);
        // The hook waits never see their confirmation; a dial never sees its digits.
        r.channel->confirmHook = wait[0].opcode != opPickUp && wait[0].opcode != opHangUp;
        // For hang-up the channel starts off hook, giving it a line to put down.
        r.channel->offHook = wait[0].opcode == opHangUp;
        r.channel->echoDial = false;
        r.channel->reportDialDone = false;
        const QStringList lines = run(3000);
        EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({kStopped, kEnd})) << wait[0].opcode;
        EXPECT_FALSE(lines.contains(kDone)) << wait[0].opcode;
        EXPECT_LE(r.timeOf(mtThread, stStopped), 3200) << wait[0].opcode;
        // Whatever the wait, the channel is detached on the way out.
        EXPECT_TRUE(inOrder(r.channel->journal(), {"Disconnect"})) << wait[0].opcode;
    }
}

// After the parameters come the jump targets as ProgramLine takes them: the goto's 10 and the
// compare's 7 and 9.
TEST_F(CallTest, ProgramFlowVariablesAndJumps) {
    auto& r = rig({{opBegin, {}},                                    // 0
                   {opCreateVar, {"n"}},                             // 1
                   {opIncVar, {"n"}},                                // 2: "" -> 0
                   {opIncVar, {"n"}},                                // 3: 0 -> 1
                   logVar("N"),                                      // 4
                   {opSetVar, {"k", "a"}},                           // 5: declared below
                   {opIfEqual, {"k", "A"}, std::nullopt, -1, 7, 9},  // 6
                   {opGoto, {"L"}, std::nullopt, 10},                // 7: yes branch
                   logVar("N"),                                      // 8: skipped
                   logVar("N"),                                      // 9: no branch
                   {opLabel, {"L"}},                                 // 10
                   {opSetVar, {"n", "2147483647"}},                  // 11
                   {opIncVar, {"n"}},                                // 12
                   logVar("N"),                                      // 13
                   {opSetVar, {"k", "x"}},                           // 14
                   {opCreateVar, {"k"}},                             // 15
                   {opExit, {}},                                     // 16
                   logVar("N")});                                    // 17
    run();
    // "1" from two increments of an empty variable, "0" from incrementing 2147483647.
    EXPECT_EQ(logged(), QStringList({"1", "0"}));
    // Incrementing an empty value is an error with result 0; so is overflowing the 32-bit maximum.
    EXPECT_TRUE(inOrder(
        r.lines(mtCommand),
        {"47 0 Создать переменную", "49 0 INC(N)", "49 0 Ошибка выполнения INC(). Результат: 0",
         "49 0 INC(N)", "49 0 Результат INC: 1", "48 0 Установить значение переменной",
         "14 0 Сравнить переменную", "14 0 Обнаружено равенство. Выполнить команды",
         "20 0 Перейти к метке", "49 0 Ошибка выполнения INC(2147483647). Результат: 0",
         "17 0 Выйти из программы"}));
    // Exit counts as a successful end.
    EXPECT_TRUE(inOrder(r.lines(), {kDone, kEnd}));
    EXPECT_TRUE(r.lines(mtCommand).filter("21 0").isEmpty());  // a label has no trace
}

// k is created empty and compared to "1": unequal, so control goes to 5.
TEST_F(CallTest, UnequalBranchAndBrokenJumpsRestartTheProgram) {
    auto& r = rig({{opBegin, {}},
                   {opWaitRing, {"1"}},
                   {opCreateVar, {"k"}},
                   {opIfEqual, {"k", "1"}, std::nullopt, -1, 4, 5},
                   {opGoto, {"L"}, std::nullopt, -1},
                   {opIfEqual, {"nope", "1"}, std::nullopt, -1, 4, 4}});
    // After the error the program starts over and waits for the second ring, then compares again.
    r.channel->at(1000, M::message(RM_RING, 1));
    r.channel->at(8000, M::message(RM_RING, 1));
    const QStringList lines = run(10000);
    // The compare at 5 names an undeclared variable: an error, on hook, and back to the wait for
    // rings.
    EXPECT_TRUE(inOrder(lines, {"2 14 0 Обнаружено неравенство. Выполнить команды \"ИНАЧЕ\"",
                                "1 128 0 Не найдена переменная в алгоритме.", kLoopOpen,
                                "2 11 0 Ожидать дозвон", "2 14 0 Сравнить переменную"}));
}

// A goto to 99, past the end of the program, is refused as a missing label.
TEST_F(CallTest, JumpsOutsideTheProgramAreRefused) {
    auto& r =
        rig({{opBegin, {}}, {opWaitRing, {"1"}}, {opGoto, {"L"}, std::nullopt, 99}, {opEnd, {}}});
    r.channel->at(1000, M::message(RM_RING, 1));
    const QStringList lines = run(8000);
    EXPECT_TRUE(inOrder(lines, {"2 20 0 Перейти к метке", "1 128 0 Не найдена метка в алгоритме.",
                                kLoopOpen, "2 11 0 Ожидать дозвон"}));

    // A jump target of 7 on the last command of a two-command program is refused the same way.
    auto& r2 = rig({{opBegin, {}}, {opWaitRing, {"1"}, 7}});
    r2.channel->at(1000, M::message(RM_RING, 1));
    EXPECT_TRUE(
        inOrder(run(8000), {"1 128 0 Не найдена метка в алгоритме.", "2 11 0 Ожидать дозвон"}));
}

// The yes branch to 8 ends the run once n reaches 2; until then 7 restarts.
TEST_F(CallTest, RestartKeepsVariablesButForgetsTheCall) {
    auto& r = rig({{opBegin, {}},
                   {opWaitRing, {"1"}},
                   {opIncVar, {"n"}},
                   {opGetANI, {"ani"}},
                   logVar("ANI"),
                   logVar("N"),
                   {opIfEqual, {"n", "2"}, std::nullopt, -1, 8, 7},
                   {opRestart, {}},
                   {opCreateVar, {"n"}},
                   {opEnd, {}}});
    // The caller's number arrives before the first ring only.
    r.channel->at(500, M::callerId("123"));
    r.channel->at(1000, M::message(RM_RING, 1));
    r.channel->at(3000, M::message(RM_RING, 1));
    r.channel->at(5000, M::message(RM_RING, 1));
    run();
    // In pairs of ANI and N: "123" and "0" on the first pass; after each restart ANI is "0" while
    // N keeps counting to 1 and 2.
    EXPECT_EQ(logged(), QStringList({"123", "0", "0", "1", "0", "2"}));
    // A restart goes back to the wait for rings.
    EXPECT_TRUE(inOrder(r.lines(mtCommand), {"30 0 Перейти в начало", "11 0 Ожидать дозвон"}));
}

// The fifth command names an undeclared variable, so the program restarts before event code 256 is
// ever reached.
TEST_F(CallTest, ProgramEventsExpandVariablesAndCheckTheirType) {
    auto& r = rig({{opBegin, {}},
                   {opWaitRing, {"1"}},
                   {opCreateVar, {"x"}},
                   {opSetVar, {"x", "Да"}},
                   {opLogEvent, {"255", "Ответ: %x%"}},
                   {opLogEvent, {"7", "%missing%"}},
                   {opLogEvent, {"256", "too big"}}});
    // The second ring lets the restarted program log code 255 a second time.
    r.channel->at(1000, M::message(RM_RING, 1));
    r.channel->at(8000, M::message(RM_RING, 1));
    const QStringList lines = run(10000);
    // Parameters are upper-cased when the thread takes the program, texts included.
    EXPECT_TRUE(inOrder(lines, {"5 255 46 ОТВЕТ: ДА", "1 128 0 Не найдена переменная в алгоритме.",
                                "5 255 46 ОТВЕТ: ДА"}));
    // Nothing is posted for the event whose variable was not found.
    EXPECT_TRUE(lines.filter("5 7 ").isEmpty());
}

// Prompts of different sizes and bytes show in the played stream which words were spoken and how
// much of each.
TEST_F(CallTest, MessageCountsAreSpokenWordByWordAndAKeyStopsAfterTheWord) {
    writePrompt("CountNewMsg.wav", waveFile(QByteArray(1000, 'n')));
    writePrompt("CountAllMsg.wav", waveFile(QByteArray(1000, 'a')));
    writePrompt("два.wav", waveFile(QByteArray(2000, 'd')));
    writePrompt("двадцать.wav", waveFile(QByteArray(30000, 't')));
    auto& r = rig({{opBegin, {}},
                   {opPickUp, {}},
                   {opInputCount, {"box", "2", "5", ""}},
                   {opSayMessageCounts, {"box"}},
                   {opInputCount, {"k", "1", "5", ""}},
                   logVar("K"),
                   {opEnd, {}}});
    QString asked;
    // The broker receives the box number and answers two new messages and 22 in all.
    r.broker->answer = [&](MailboxEntry& e) {
        if (e.MsgCode == rqMailCounts) {
            asked = e.MsgParam;
            e.MsgParam = "2";
            e.MsgResult2 = "22";
        }
    };
    // 1 and 5 make the box number 15.
    r.channel->at(1000, M::key('1'));
    r.channel->at(1100, M::key('5'));
    // "двадцать" is 30000 samples long, so it is still playing at 2500 ms.
    r.channel->at(2500, M::key('7'));  // while "двадцать" plays
    const QStringList lines = run();
    // The box number reaches the broker in MsgParam.
    EXPECT_EQ(asked, "15");
    EXPECT_TRUE(inOrder(lines, {"2 45 0 Получить кол-во сообщений для ящика №15", "1 123 45 15",
                                "3 32778 12 Определен DTMF сигнал 7"}));
    EXPECT_EQ(logged(), QStringList({"7"}));
    // "два" of the total is never played: the key came during "двадцать".
    const QByteArray& played = r.channel->played;
    // The first 4000 bytes: the new-messages prompt, "два", the all-messages prompt.
    EXPECT_EQ(played.left(4000),
              QByteArray(1000, 'n') + QByteArray(2000, 'd') + QByteArray(1000, 'a'));
    // Only one "два" reached the channel: the one for the new count.
    EXPECT_EQ(played.count('d'), 2000);
    // Everything after those 4000 bytes is part of "двадцать", cut before its end.
    EXPECT_EQ(played.count('t'), played.size() - 4000);
    EXPECT_LT(played.size() - 4000, 30000);
    EXPECT_TRUE(inOrder(r.channel->journal(), {"SendAudioData 11025 1", "StopAudio"}));
}

// A FIFO under a prompt's, a spoken word's or a voice message's name is refused at once as a
// file error, with what it is: an open that waited for a writer would hold the channel, and
// every stop asked of it, for ever.
TEST_F(CallTest, AFifoUnderAPromptAWordOrAMessageIsRefusedAtOnce) {
    // One case per kind of sound: a prompt, the first word of the message counts, a voice message.
    struct Case {
        const char* fifo;
        std::vector<ProgramLine> steps;
        const char* diagnostic;
    };
    const Case cases[] = {
        // A prompt's name reaches the channel upper-cased: only a file of that very name is
        // opened (a FIFO is no file to be found without regard to case).
        {"FIFO.WAV", {{opPlayFile, {"fifo.wav"}}}, "129 0 ID=0007\r"},
        {"CountNewMsg.wav",
         {{opCreateVar, {"box"}}, {opSetVar, {"box", "15"}}, {opSayMessageCounts, {"box"}}},
         "129 0 ID=0007\r"},
        {"message.wav",
         {{opCreateVar, {"id"}}, {opSetVar, {"id", "5"}}, {opPlayVoiceMail, {"id", "0"}}},
         "129 0 ID=0013\r"},
    };
    // Each case creates its FIFO, runs, and removes it before the next.
    for (const Case& c : cases) {
        const QString fifo = QDir(dir.path()).filePath(c.fifo);
        ASSERT_TRUE(makeFifo(fifo)) << c.fifo;
        std::vector<ProgramLine> lines = {{opBegin, {}}, {opPickUp, {}}};
        lines.insert(lines.end(), c.steps.begin(), c.steps.end());
        lines.push_back({opEnd, {}});
        auto& r = rig(lines);
        // Counts of 1 and 1 make the counts phrase start with the prompt that is the FIFO; a
        // message request gets message.wav.
        r.broker->answer = [](MailboxEntry& e) {
            if (e.MsgCode == rqMailCounts) {
                e.MsgParam = "1";
                e.MsgResult2 = "1";
            } else if (e.MsgCode == rqGetMessage) {
                e.MsgFileName = "message.wav";
            }
        };
        // ran is false when the run stayed blocked on the FIFO.
        const auto ran = readsWithoutWaiting(fifo, [&] { return run(1000); });
        ASSERT_TRUE(ran) << c.fifo << ": the channel waited on the FIFO";
        EXPECT_EQ(r.lines(mtThread).filter("128 0 ").value(0),
                  "128 0 Ошибка чтения/записи звукового файла.")
            << c.fifo;
        // The diagnostic names the kind of file and then its full path.
        EXPECT_EQ(r.lines(mtThread).filter(c.diagnostic).value(0),
                  c.diagnostic + QString("Not a regular file (a FIFO)\r") + fifo)
            << c.fifo;
        // Nothing is played from a refused file.
        EXPECT_TRUE(r.channel->played.isEmpty()) << c.fifo;
        // Removed so the next case's directory no longer holds it.
        ASSERT_TRUE(QFile::remove(fifo));
    }
}

// A voice message of `seconds` of a 16-bit tone.
QByteArray message16(int seconds) {
    QByteArray samples;
    for (int i = 0; i < 11025 * seconds; ++i) {
        // An amplitude of 3000 on a sine, rounded to the nearest integer.
        const int16_t v = static_cast<int16_t>(std::lround(3000 * std::sin(i * 0.3)));
        samples.append(static_cast<char>(v & 0xFF));
        samples.append(static_cast<char>((v >> 8) & 0xFF));
    }
    // A 16-bit voice message plays, unlike a 16-bit prompt; its 66150 bytes reach the channel as
    // 33075, one byte per sample.
    return waveFile(samples, 11025, 16);
}

// Every case plays a message by identifier, then waits for one key, and logs it.
class VoiceMailPlayback : public CallTest {
protected:
    // msg.wav is the playable message; narrow.wav is an 8-bit file that voice-mail playback
    // refuses; each date word is 100 bytes.
    void SetUp() override {
        writePrompt("msg.wav", message16(3));
        writePrompt("narrow.wav", waveFile(QByteArray(30000, 'x')));
        // 2026-03-22 14:01, a Sunday; each word of its phrase is a 100-byte prompt
        for (const char* w : {"воскресенье", "двадцать", "второе", "марта", "четырнадцать", "часов",
                              "одна", "минута"}) {
            writePrompt(QString::fromUtf8(w) + ".wav", waveFile(QByteArray(100, 'w')));
        }
    }
    // The count-1 input after the message waits 2 s and falls back to "-", so logged() shows which
    // key, if any, was left over.
    ChannelRig& play(const QString& id, const QString& flags) {
        auto& r = rig({{opBegin, {}},
                       {opPickUp, {}},
                       {opCreateVar, {"id"}},
                       {opSetVar, {"id", id}},
                       {opPlayVoiceMail, {"id", flags}},
                       {opInputCount, {"k", "1", "2", "-"}},
                       logVar("K"),
                       {opEnd, {}}});
        // Identifier 5 gives msg.wav, 6 narrow.wav and any other an empty file name; the message
        // time travels in MsgLength.
        r.broker->answer = [](MailboxEntry& e) {
            if (e.MsgCode == rqGetMessage) {
                e.MsgFileName =
                    e.MsgParam == "5" ? "msg.wav" : (e.MsgParam == "6" ? "narrow.wav" : "");
                e.MsgLength = tdt::fromDateTime(QDateTime(QDate(2026, 3, 22), QTime(14, 1)));
            }
        };
        return r;
    }
    // The number of bytes of the message that reach the channel.
    static constexpr int kMessageSamples = 3 * 11025;
    static constexpr int kDateWords = 7;  // "двадцать второе" counts one word each
};

TEST_F(VoiceMailPlayback, PlaysEverySampleWithTheDateBeforeOrAfter) {
    // "31" speaks the date first, "95" after the message, "0" not at all, as the checks below
    // show.
    for (const char* flags : {"31", "95", "0"}) {
        auto& r = play("5", flags);
        const QStringList lines = run();
        // The trace and a thread line both carry the identifier 5.
        EXPECT_TRUE(lines.contains("2 34 0 Прослушать ГС; ID=5")) << flags;
        EXPECT_TRUE(lines.contains("1 116 0 5")) << flags;
        const QByteArray& played = r.channel->played;
        // Eight words of 100 bytes each, 800 in all, when a date is spoken.
        const int words = std::string(flags) == "0" ? 0 : 8 * 100;
        // the gain control's look-ahead is flushed: the message's last samples play too
        EXPECT_EQ(played.size(), kMessageSamples + words) << flags;
        if (std::string(flags) == "31") {
            EXPECT_EQ(played.left(800), QByteArray(800, 'w'));
        } else if (std::string(flags) == "95") {
            EXPECT_EQ(played.right(800), QByteArray(800, 'w'));
        }
        // one second, one second, then the rest with the 1500 samples held back
        EXPECT_TRUE(inOrder(r.channel->journal(), {"SendAudioData 11025 1", "SendAudioData 11025 0",
                                                   "SendAudioData 11025 2"}))
            << flags;
        EXPECT_EQ(logged(), QStringList({"-"})) << flags;
    }
}

TEST_F(VoiceMailPlayback, KeysStopPauseAndMove) {
    struct Case {
        char key;
        const char* kept;  // what the next input takes
        bool dateAfter;    // the date is still spoken after the message
    } cases[] = {
        {'#', "-", false},
        {'3', "3", false},
        {'9', "-", false},  // within the last 5 seconds: stops
    };
    // Each case presses its key 1500 ms in, while the message plays.
    for (const Case& c : cases) {
        auto& r = play("5", "95");
        r.channel->at(1500, M::key(c.key));
        run();
        EXPECT_EQ(logged(), QStringList({c.kept})) << c.key;
        // The message is cut short in all three cases, and no date follows it.
        EXPECT_LT(r.channel->played.size(), kMessageSamples) << c.key;
        EXPECT_FALSE(r.channel->played.endsWith(QByteArray(100, 'w'))) << c.key;
        EXPECT_TRUE(r.channel->journal().contains("StopAudio")) << c.key;
    }
    // "7" in the first seconds goes back to the start: more than the message is played,
    // also when it comes after the last block has gone out.
    for (int64_t at : {1500, 2500}) {
        auto& r = play("5", "0");
        r.channel->at(at, M::key('7'));
        run();
        EXPECT_GT(r.channel->played.size(), kMessageSamples) << at;
    }

    // "*" pauses: silence is played and the message goes on where it was after a second "*".
    auto& p = play("5", "0");
    p.channel->at(500, M::key('*'));
    p.channel->at(2600, M::key('*'));
    run();
    // 11025 bytes of 0x80, one second of 8-bit silence.
    const QByteArray silence(11025, '\x80');
    EXPECT_TRUE(p.channel->played.contains(silence));
    // Every byte beyond the message is silence, sent in whole one-second blocks.
    const qsizetype extra = p.channel->played.size() - kMessageSamples;  // whole silent blocks
    EXPECT_GT(extra, 0);
    EXPECT_EQ(extra % 11025, 0);
    // Neither * stays in the type-ahead.
    EXPECT_EQ(logged(), QStringList({"-"}));
}

// Identifier 0 is refused before any request; 4 gets an empty file name; 6 gets the 8-bit file.
TEST_F(VoiceMailPlayback, BadIdentifiersFilesAndFormats) {
    struct Case {
        const char* id;
        const char* error;
    } cases[] = {
        {"0", "Неверный идентификатор голосового сообщения."},
        {"4", "Неверное имя файла голосового сообщения."},
        {"6", "Неподдерживаемый формат звукового файла."},
    };
    for (const Case& c : cases) {
        auto& r = play(c.id, "0");
        run(8000);
        const QStringList errors = r.lines(mtThread).filter("128 ");
        ASSERT_FALSE(errors.isEmpty()) << c.id;
        EXPECT_EQ(errors.first(), QString("128 0 ") + c.error) << c.id;
        // The thread line with the identifier is posted for 4 and 6, not for 0.
        EXPECT_EQ(r.lines(mtThread).filter("116 ").isEmpty(), std::string(c.id) == "0") << c.id;
    }
}

// A program with no commands still starts and ends successfully.
TEST_F(CallTest, EmptyProgramEndsAtOnce) {
    rig({});
    const QStringList lines = run();
    EXPECT_TRUE(inOrder(lines, {kStarted, kDone, kEnd}));
}

}  // namespace
