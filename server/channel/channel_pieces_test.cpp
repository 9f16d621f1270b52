/*
 * Tests the channel thread's helpers without a recorder: the texts of step results and what
 * follows each one, program variables and their %NAME% expansion, dial strings, the log text of
 * recorder messages, the one-slot mailbox between a channel thread and the service, the
 * voice-message list cursor, program copying, walking WAV chunks, looking up files in a folder,
 * and voice-message file names. Recorder messages come from FakeChannel or are built field by
 * field with the TRecorderMessage setters.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "channel/channel_audio.h"
#include "channel/dial_string.h"
#include "channel/folder_file.h"
#include "channel/message_description.h"
#include "channel/program_copy.h"
#include "channel/step_result.h"
#include "channel/thread_mailbox.h"
#include "channel/thread_vars.h"
#include "channel/voice_mail_cursor.h"
#include "channel/wave_layout.h"
#include "program/opcode.h"
#include "program/stored_command.h"
#include "testing/channel_rig.h"
#include "wire/byte_io.h"

namespace {

// Every result has a log text and a follow-up step. Results that are not failures, and the unnamed
// codes -11 and -24, have empty text yet still choose Restart or Repeat.
TEST(StepResult, TextsAndFollowUps) {
    struct Case {
        int32_t rc;
        const char* text;
        AfterStep after;
    } cases[] = {
        {rcSuccess, "", AfterStep::Next},
        {rcWaiting, "", AfterStep::Repeat},
        {rcLineLost, "Линия отключена или прервано соединение с программой записи.",
         AfterStep::Reattach},
        {rcHandsetLifted, "", AfterStep::HandsetLifted},
        {rcQueueError, "Ошибка чтения сообщения из очереди сообщений Velmor.", AfterStep::Reattach},
        {rcDialError, "Ошибка набора номера.", AfterStep::Reattach},
        {rcFileError, "Ошибка чтения/записи звукового файла.", AfterStep::Restart},
        {rcSendAudioError, "Ошибка посылки аудио данных в линию.", AfterStep::Reattach},
        {rcNoVariable, "Не найдена переменная в алгоритме.", AfterStep::Restart},
        {rcUnknownCommand, "Неизвестная команда алгоритма.", AfterStep::Restart},
        {rcNoLabel, "Не найдена метка в алгоритме.", AfterStep::Restart},
        {rcNoUser, "Не найден пользователь, для которого необходимо записать сообщение.",
         AfterStep::Restart},
        {-11, "", AfterStep::Restart},
        {rcOffHookError, "Ошибка при замыкании шлейфа телефонной линии.", AfterStep::Reattach},
        {rcOnHookError, "Ошибка при размыкании шлейфа телефонной линии.", AfterStep::Reattach},
        {rcBusy, "", AfterStep::Restart},
        {rcComError, "Ошибка вызова функции СОМ-объекта Velmor.", AfterStep::Reattach},
        {rcNotOffHook, "Шлейф телефонной линии не был замкнут.", AfterStep::Reattach},
        {rcMemoryError, "Ошибка чтения/записи данных в память.", AfterStep::Restart},
        {rcVoiceMailSaveError, "Ошибка сохранения файла голосового сообщения.", AfterStep::Restart},
        {rcMissedCall, "", AfterStep::Restart},
        {rcBadMessageID, "Неверный идентификатор голосового сообщения.", AfterStep::Restart},
        {rcBadMessageFile, "Неверное имя файла голосового сообщения.", AfterStep::Restart},
        {rcBadFormat, "Неподдерживаемый формат звукового файла.", AfterStep::Restart},
        {-24, "", AfterStep::Repeat},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepResultText(c.rc), QString::fromUtf8(c.text)) << c.rc;
        EXPECT_EQ(afterStep(c.rc), c.after) << c.rc;
    }
    // The "СОМ" of the recorder failure text is Cyrillic, as the log has always shown it.
    EXPECT_EQ(stepResultText(rcComError).mid(22, 3), QString::fromUtf16(u"\u0421\u041E\u041C"));
}

// DeclareVar never overwrites an existing value, SetVar and GetVar need a declared name, and a
// failed GetVar leaves its output empty.
TEST(Variables, DeclareSetGetAndReferences) {
    TVars vars;
    vars.DeclareVar("A", "1");
    vars.DeclareVar("A", "2");  // exists: unchanged
    QString v;
    EXPECT_EQ(vars.GetVar("A", v), rcSuccess);
    EXPECT_EQ(v, "1");
    EXPECT_EQ(vars.SetVar("B", "x"), rcNoVariable);
    EXPECT_EQ(vars.GetVar("a", v), rcNoVariable);  // names are compared exactly
    EXPECT_TRUE(v.isEmpty());
    ASSERT_EQ(vars.SetVar("A", "42"), rcSuccess);

    QString out;
    // Adjacent references expand one after the other, so %A%%A% becomes 4242.
    EXPECT_EQ(expandVariables("N=%A%, %A%%A% 100%", vars, out), rcSuccess);
    EXPECT_EQ(out, "N=42, 4242 100");  // a name left open at the end is dropped
    // A single unknown name fails the whole expansion with rcNoVariable.
    EXPECT_EQ(expandVariables("x %B% y", vars, out), rcNoVariable);
}

// Only the program text may carry a flash. F becomes F followed by the flash time divided by ten
// (100 ms gives F10, 250 ms gives F25), and expectedDigits counts the dialled keys without it. In
// these cases, text taken from a variable keeps only digits, so F, +, brackets, spaces and the
// lower-case a are dropped. An unclosed %OPEN is dropped, and an unknown variable gives
// rcNoVariable with no text.
TEST(DialString, KeepsDialableCharactersAndFlashOnlyFromTheProgram) {
    TVars vars;
    vars.DeclareVar("KEYS", "12F3-4");
    vars.DeclareVar("ANI", "+7 (495) 12a");
    struct Case {
        const char* number;
        int flashMs;
        int32_t rc;
        const char* dial;
        int digits;
    } cases[] = {
        {"8 (495) 123-45-67", 100, rcSuccess, "84951234567", 11},
        {"F", 100, rcSuccess, "F10", 0},
        {"F123", 250, rcSuccess, "F25123", 3},
        {"*#ABCD", 100, rcSuccess, "*#ABCD", 6},
        {"(--)", 100, rcSuccess, "", 0},
        {"9%KEYS%", 100, rcSuccess, "91234", 5},  // no flash out of caller keys
        {"%ANI%", 100, rcSuccess, "749512", 6},   // the caller's number: keys only
        {"F%KEYS%", 100, rcSuccess, "F101234", 4},
        {"1%NONE%", 100, rcNoVariable, "", 0},
        {"12%OPEN", 100, rcSuccess, "12", 2},
    };
    for (const Case& c : cases) {
        const DialString d = buildDialString(QString::fromUtf8(c.number), vars, c.flashMs);
        EXPECT_EQ(d.result, c.rc) << c.number;
        EXPECT_EQ(d.text, QString::fromLatin1(c.dial)) << c.number;
        EXPECT_EQ(d.expectedDigits, c.digits) << c.number;
    }
}

// Arguments are shown unsigned, so a record type of -1 reads 4294967295. The DTMF argument indexes
// "0123456789*#ABCD": 10 gives *, 15 gives D, and 16, past the table, gives an empty key.
// RM_RECORD_DATA and RM_DEVICE_EVENTS have no text, and the RM_RECORD_END text adds the tail as a
// length.
TEST(DescribeMessage, TextOfEveryCode) {
    auto msg = [](int32_t code, int32_t arg = 0) { return FakeChannel::message(code, arg); };
    TRecorderMessage start(RM_RECORD_START);
    start.setArg(2);
    start.setText20("123");
    start.setText260("a.wav");
    TRecorderMessage end(RM_RECORD_END);
    end.setArg(2);
    end.setText20("123");
    end.setText260("a.wav");
    end.setTail(77);
    TRecorderMessage renamed(RM_CHANNEL_RENAMED);
    renamed.setArgText36("Старое");
    renamed.setText36At52("Новое");
    TRecorderMessage called(RM_CALLED_ID);
    called.setArgText32("555");
    TRecorderMessage missed(RM_MISSED_CALL);
    missed.setArgText32("777");

    struct Case {
        TRecorderMessage m;
        const char* text;
    } cases[] = {
        {start, "Запись начата: тип 2; номер телефона 123; имя файла a.wav"},
        {msg(RM_RING, 3), "Поступил сигнал #3"},
        {FakeChannel::callerId("8495"), "Определился номер звонящего абонента 8495"},
        {msg(RM_RECORD_TYPE, -1), "Определился тип записи 4294967295"},
        {called, "Определился номер вызываемого абонента 555"},
        {missed, "Определен не отвеченный вызов 777"},
        {end, "Запись закончена: тип 2; номер телефона 123; имя файла a.wav; длина 77"},
        {msg(RM_RECORD_DATA), ""},
        {msg(RM_DIAL_DONE), "Набор телефонного номера закончен"},
        {msg(RM_DTMF, 10), "Определен DTMF сигнал *"},
        {msg(RM_DTMF, 15), "Определен DTMF сигнал D"},
        {msg(RM_DTMF, 16), "Определен DTMF сигнал "},
        {msg(RM_BUSY), "Линия занята"},
        {msg(RM_PLAY_LEFT, 900), "Сообщение с количеством оставшихся аудиоданных в буфере 900"},
        {msg(RM_LINE_OFF), "Линия отключена"},
        {msg(RM_LINE_ON), "Линия подключена"},
        {msg(RM_LOOP_OPEN), "Шлейф разомкнут, трубка положена на аппарат"},
        {msg(RM_LOOP_CLOSED), "Шлейф замкнут, трубка поднята с телефонного аппарата"},
        {msg(RM_REMOTE_ANSWER), "Удаленный абонент поднял трубку телефона"},
        {msg(RM_TALK_START), "Определено начало телефонного разговора"},
        {msg(RM_TALK_END), "Определено окончание телефонного разговора"},
        {msg(RM_HANDSET_LIFTED),
         "Поднята трубка телефона во время работы автоответчика или в то время, когда "
         "замыкание шлейфа телефонной линии произведено устройством записи"},
        {msg(RM_RINGBACK), "Сигнал контроля посылки вызова"},
        {renamed, "Пользователь изменил название канала c Старое на Новое"},
        {msg(RM_LINK_LOST), "Соединение с программой записи прервано"},
        {msg(RM_DEVICE_EVENTS), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeMessage(c.m), QString::fromUtf8(c.text)) << c.m.code();
    }
}

// The mailbox has a single slot. post fills it and calls the wake handler; postAndWait from
// another thread first waits for the slot to free, then waits for the service to release its
// entry.
TEST(Mailbox, ThreadBlocksUntilTheServiceTakesTheEntry) {
    ThreadMailbox box;
    std::atomic<int> wakes{0};
    box.setWakeHandler([&] { ++wakes; });
    MailboxEntry first;
    first.MsgCode = 1;
    box.post(first);
    EXPECT_TRUE(box.isPending());
    EXPECT_EQ(wakes, 1);

    std::atomic<bool> replied{false};
    std::thread poster([&] {
        MailboxEntry ask;
        ask.MsgCode = 117;
        ask.MsgParam = "12";
        const MailboxEntry reply = box.postAndWait(ask);  // waits for the slot, then the reply
        EXPECT_EQ(reply.MsgParam, "1");
        replied = true;
    });
    // The pause only gives the poster time to reach postAndWait; the checks below hold whether or
    // not it has got there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(box.entry().MsgCode, 1);  // the second entry cannot overwrite the first
    box.release();
    // Spin until the poster's entry has taken the freed slot.
    while (!box.isPending() || box.entry().MsgCode != 117) {
        std::this_thread::yield();
    }
    // Taking the slot is not enough: the poster stays blocked until release.
    EXPECT_FALSE(replied);
    // The function edits the entry before the slot is freed, and that edited entry is what
    // postAndWait returns.
    box.release([](MailboxEntry& e) { e.MsgParam = "1"; });
    poster.join();
    EXPECT_TRUE(replied);
    EXPECT_FALSE(box.isPending());
}

// With an empty list, both takeListState and currentId give "0". Stepping back from the first
// entry stays at index 0, and stepping past the last one stays at index 2.
TEST(VoiceMailCursor, WalksTheListAndForgetsDeletedMessages) {
    VoiceMailCursor c;
    EXPECT_EQ(c.takeListState(), "0");
    EXPECT_EQ(c.currentId(), "0");
    c.setList({{5, 0, ""}, {6, 0, ""}, {7, 0, ""}});
    EXPECT_EQ(c.currentId(), "5");
    c.previous();
    EXPECT_EQ(c.VMIndex, 0);
    c.next();
    c.next();
    EXPECT_EQ(c.takeListState(), "2");
    c.next();  // past the last one
    EXPECT_EQ(c.VMIndex, 2);
    // Trying to step past the end makes the next takeListState give "1" once; after that it gives
    // "2" again.
    EXPECT_EQ(c.takeListState(), "1");
    EXPECT_EQ(c.takeListState(), "2");  // the mark is taken once
    // Removing the current last entry moves the index back to 1 and sets VMEnd. Removing an
    // earlier entry keeps the same message current.
    c.remove(7);
    EXPECT_EQ(c.VMIndex, 1);
    EXPECT_TRUE(c.VMEnd);
    EXPECT_EQ(c.currentId(), "6");
    c.remove(5);
    EXPECT_EQ(c.currentId(), "6");
    c.remove(99);  // not in the list: nothing changes
    EXPECT_EQ(c.VMList.size(), 1u);
}

// copyProgram upper-cases every parameter, Cyrillic included, and links each command to the next
// through NextIndex.
TEST(ProgramCopy, UpperCasesParametersAndStaysInsideTheBytes) {
    QByteArray blob = buildProgram({{opBegin, {}}, {opSetVar, {"имя", "Значение a"}}});
    std::vector<RunCommand> cmds = copyProgram(blob);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].P(1), "ИМЯ");
    EXPECT_EQ(cmds[1].P(2), "ЗНАЧЕНИЕ A");
    EXPECT_EQ(cmds[0].NextIndex, 1);

    // The record count at offset 0 is only an upper bound: it still yields just the two records
    // present, a negative count yields none, and three bytes, too few to hold the count, also
    // yield none.
    wire::putI32(blob, 0, 1000);  // a count larger than the records present
    EXPECT_EQ(copyProgram(blob).size(), 2u);
    wire::putI32(blob, 0, -3);
    EXPECT_TRUE(copyProgram(blob).empty());
    EXPECT_TRUE(copyProgram(QByteArray(3, '\0')).empty());
}

// The layout is found both with and without a LIST chunk before the data, and dataOffset points at
// the samples themselves.
TEST(WaveLayout, WalksChunksToTheSamples) {
    const QByteArray samples("\x01\x02\x03", 3);
    for (bool withList : {false, true}) {
        QByteArray bytes = waveFile(samples, 11025, 8, withList);
        QBuffer buf(&bytes);
        ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
        const std::optional<WaveLayout> l = readWaveLayout(buf);
        ASSERT_TRUE(l) << withList;
        EXPECT_EQ(l->format.nSamplesPerSec, 11025u);
        EXPECT_EQ(l->dataSize, 3);
        EXPECT_EQ(bytes.mid(l->dataOffset, 3), samples);
    }
    // Here the samples start at offset 46, so a file cut to 60 bytes holds only 14 of its declared
    // 100, and dataSize is cut to what is present.
    QByteArray cut = waveFile(QByteArray(100, 'x')).left(60);  // data size beyond the file
    QBuffer buf(&cut);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    EXPECT_EQ(readWaveLayout(buf)->dataSize, 60 - 46);
    // A RIFX header is refused.
    QByteArray junk("RIFX0000WAVE");
    QBuffer bad(&junk);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_FALSE(readWaveLayout(bad));
}

// Lookup ignores case and returns the file's real name. Empty names, dot names, either separator
// and absolute paths all give an empty path.
TEST(FolderFile, OnlyBareNamesAndCaseIsIgnored) {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("Hello.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(pathInFolder(dir.path(), "HELLO.WAV"), f.fileName());
    for (const char* bad : {"", ".", "..", "../x.wav", "a/b.wav", "a\\b.wav", "/etc/passwd"}) {
        EXPECT_TRUE(pathInFolder(dir.path(), QString::fromLatin1(bad)).isEmpty()) << bad;
    }
}

// Each login character other than a letter, a digit, _ or - becomes _, so of the ten characters in
// "../a b\c:*" only a, b and c survive. The tag is written as eight upper-case hex digits, so 0xAB
// gives 000000AB.
TEST(VoiceMailFileName, OnlySafeCharacters) {
    const QDateTime t(QDate(2026, 3, 22), QTime(14, 1, 5));
    EXPECT_EQ(ChannelAudio::voiceMailFileName("IVANOV-1", t, 0xAB),
              "VoiceMail_IVANOV-1_22_03_2026-14_01_05_000000AB.wav");
    EXPECT_EQ(ChannelAudio::voiceMailFileName("../a b\\c:*", t, 0xFFFFFFFF),
              "VoiceMail____a_b_c___22_03_2026-14_01_05_FFFFFFFF.wav");
    // Even a login of / gives a name with no path parts.
    EXPECT_TRUE(isBareFileName(ChannelAudio::voiceMailFileName("/", t, 1)));
}

TEST(VoiceMailFileName, MadeNamesAreRecognisedAndNoOthers) {
    // What the start-up sweep may take for a voice message of the service's own making.
    const QDateTime morning(QDate(2026, 1, 2), QTime(9, 5, 7));
    // Every name the maker produces is recognised, including those made from a Cyrillic, an empty
    // or a dotted login.
    for (const QString& login :
         {QString("IVANOV-1"), QString("Петров"), QString("a b/c"), QString(), QString("x.wav")}) {
        const QString made = ChannelAudio::voiceMailFileName(login, morning, 0x1234ABCD);
        EXPECT_TRUE(ChannelAudio::isVoiceMailFileName(made)) << made.toStdString();
    }
    // These near misses are all refused, among them a trailing .bak, lower-case hex digits and an
    // upper-case extension.
    for (const char* other : {
             "VoiceMail_A_02_01_2026-9_05_07_1234ABCD.wav.bak",
             "VoiceMail_A_02_01_2026-9_05_07_1234abcd.wav",
             "VoiceMail_A_02_01_2026-9_05_07_1234ABCD.WAV",
             "VoiceMail_A_2_01_2026-9_05_07_1234ABCD.wav",
             "VoiceMail_A B_02_01_2026-9_05_07_1234ABCD.wav",
             "voicemail_A_02_01_2026-9_05_07_1234ABCD.wav",
             "Greeting.wav",
             "VoiceMail_.wav",
         }) {
        EXPECT_FALSE(ChannelAudio::isVoiceMailFileName(QString::fromUtf8(other))) << other;
    }
}

}  // namespace
