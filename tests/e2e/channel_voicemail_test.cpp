// Voice mail through a channel on the real service: a caller's message recorded by a
// program is listed by request 28 and streams back with request 29; a program reaches
// a mailbox's messages only after that mailbox's password was checked in the call.

#include <QDir>
#include <QFile>
#include <cerrno>

#include "channel/mailbox_codes.h"
#include "channel_fixture.h"
#include "db/password_hash.h"
#include "files/file_size_limit_test_util.h"
#include "files/standard_error_capture_test_util.h"
#include "files/system_calls_test_util.h"
#include "program/opcode.h"
#include "records/vcmail_rec.h"
#include "testing/channel_rig.h"

namespace channeltest {
namespace {

class ChannelVoiceMailTest : public ChannelServiceTest {
protected:
    void SetUp() override {
        ChannelServiceTest::SetUp();
        exec(
            "insert into users (login, \"active\", maxlength, mailno, mailpassword) values "
            "('VMUSER', 'true', :prmDatetime1, '123', :prmStr)",
            [](TMyQuery& q) {
                q.ParamByName("prmDatetime1").SetValue(1.0 / 86400);
                q.ParamByName("prmStr").SetValue(hashPassword("4567"));
            });
    }
    // Starts on CH1 a program that records a message for VMUSER and logs its code as an
    // event of type 9; returns the channel's code.
    int runLeaveMessage() {
        return run({{opBegin, {}},
                    {opWaitRing, {"1"}},
                    {opRecordVoiceMail, {"VMUSER", "leave.wav"}},
                    {opGetLastVoiceMailID, {"id"}},
                    {opLogEvent, {"9", "%id%"}},
                    {opEnd, {}}},
                   "leave.wav");
    }
    // A caller who says a second's words after the beep; the program's events.
    QStringList leaveOneMessage() {
        EXPECT_TRUE(sim_->recordSource("CH1", QByteArray(11025 * 2, '\x10')).ok);
        const int code = runLeaveMessage();
        EXPECT_TRUE(waitForProgramStart(code));
        EXPECT_TRUE(sim_->ring("CH1", "555", 0).ok);
        return programEvents(code);
    }
    // Starts `lines` on CH1 and returns the channel's code.
    int run(const std::vector<ProgramLine>& lines, const QString& prompt = {}) {
        const int prg = addProgram("Почта", buildProgram(lines));
        if (!prompt.isEmpty()) {
            QFile f(QDir(service_.dir()).filePath("Audio Files Bank/srv_" + prompt));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(waveFile(QByteArray(1000, '\x80')));
            exec(
                "insert into AudioFiles (NameInServer, NameInClient, IDPrg) values (:prmStr, "
                ":prmStr2, :prmInt)",
                [&](TMyQuery& q) {
                    q.ParamByName("prmStr").SetValue("srv_" + prompt);
                    q.ParamByName("prmStr2").SetValue(prompt);
                    q.ParamByName("prmInt").SetValue(prg);
                });
        }
        EXPECT_EQ(wire::getI32(ask(channelRequest(rqSetChannelPrg, kDevice, "CH1", prg)), 5),
                  successCode(rqSetChannelPrg));
        EXPECT_EQ(wire::getI32(ask(channelRequest(rqStartThread, kDevice, "CH1")), 5),
                  successCode(rqStartThread));
        return channel("CH1").code;
    }
    // The texts of the program's own events of type 9, once the thread has ended.
    QStringList programEvents(int code) {
        QElapsedTimer t;
        t.start();
        const QString end = QString("1|%1|").arg(stThreadEnd);
        QStringList all;
        while (t.elapsed() < 20000) {
            all = rows(
                "select msgtypecode, msgcode, msg from eventlog where channelcode=:prmInt "
                "order by code",
                [&](TMyQuery& q) { q.ParamByName("prmInt").SetValue(code); });
            if (!all.filter(end).isEmpty()) {
                break;
            }
            QThread::msleep(20);
        }
        EXPECT_FALSE(all.filter(end).isEmpty()) << all.join("\n").toStdString();
        QStringList out;
        for (const QString& r : all) {
            if (r.startsWith("5|9|")) {
                out << r.mid(4);
            }
        }
        return out;
    }
};

TEST_F(ChannelVoiceMailTest, ARecordedMessageIsListedAndStreamsBack) {
    QByteArray source(11025 * 2 * 3, '\0');
    for (qsizetype i = 0; i < source.size(); ++i) {
        source[i] = static_cast<char>(i * 7 % 256);
    }
    ASSERT_TRUE(sim_->recordSource("CH1", source).ok);
    const int code = runLeaveMessage();
    ASSERT_TRUE(waitForProgramStart(code));
    ASSERT_TRUE(sim_->ring("CH1", "84950001122", 0).ok);
    const QStringList events = programEvents(code);
    ASSERT_EQ(events.size(), 1);
    const int id = events[0].toInt();
    EXPECT_GT(id, 0);
    EXPECT_FALSE(
        rows("select msg from eventlog where msg='Создан файл голосовой почты'").isEmpty());

    const auto list = reply::items<TVcMailListRec>(ask(msg::request(rqSendVcMailList)),
                                                   vcmailrec::kSize, readVcMailListRec);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].code, id);
    EXPECT_EQ(list[0].login, "VMUSER");
    EXPECT_EQ(list[0].abonentNumber, "84950001122");

    QByteArray chunk = msg::request(rqSendChunkVcMail);
    wire::putI32(chunk, 26, id);
    wire::putI32(chunk, 30, 0);
    wire::putI32(chunk, 53, 1024);
    const QByteArray r = ask(chunk);
    ASSERT_TRUE(reply::isSuccess(r, rqSendChunkVcMail)) << reply::describe(r).toStdString();
    EXPECT_GT(wire::getI32(r, 30), 0);  // the recorded sound's size
}

TEST_F(ChannelVoiceMailTest, AMessageIsListedEvenWhenTheEventLogRefusesItsRow) {
    exec(
        "create trigger refuse_voice_mail_row before insert on eventlog when new.msgcode = 111 "
        "begin select raise(abort, 'refused'); end");
    const QStringList events = leaveOneMessage();
    ASSERT_EQ(events.size(), 1);
    EXPECT_GT(events[0].toInt(), 0);
    EXPECT_EQ(rows("select code from voicemail").size(), 1);
    EXPECT_TRUE(rows("select code from eventlog where msgcode = 111").isEmpty());
}

// A message that cannot be written (the disk is full) is said on standard error with its file
// and the system's reason, and leaves no file and no row; the program starts again, and once
// there is room the next caller's message is kept.
TEST_F(ChannelVoiceMailTest, AMessageThatCannotBeWrittenIsSaidAndTheNextIsKept) {
    ASSERT_TRUE(sim_->recordSource("CH1", QByteArray(11025 * 2, '\x10')).ok);
    const int code = runLeaveMessage();
    ASSERT_TRUE(waitForProgramStart(code));
    const QDir bank(QDir(service_.dir()).filePath("Voice Mail Bank"));
    const QString said =
        "secretaryd: cannot write the voice message " + bank.path() + "/VoiceMail_VMUSER_";
    StandardErrorCapture captured;
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(sim_->ring("CH1", "84950001122", 0).ok);
        ASSERT_TRUE(captured.waitFor(said)) << captured.text().toStdString();
    }
    const QStringList lines = captured.text().split('\n').filter("the voice message");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(".wav: " + qt_error_string(EFBIG))) << lines[0].toStdString();
    EXPECT_TRUE(bank.entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(rows("select code from voicemail").isEmpty());

    // The program hangs up and waits for the next ring.
    QStringList journal;
    const auto hungUp = [&] {
        sim_->journal("CH1", journal);
        const qsizetype stopped = journal.indexOf("record-data off");
        return stopped >= 0 && journal.indexOf("on-hook", stopped) > stopped;
    };
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && !hungUp()) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(hungUp()) << journal.join('\n').toStdString();
    ASSERT_TRUE(sim_->ring("CH1", "84950003344", 0).ok);
    const QStringList events = programEvents(code);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(rows("select code from voicemail"), QStringList(events[0]));
    EXPECT_EQ(bank.entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(rows("pragma quick_check"), QStringList("ok"));
}

// A Voice Mail Bank on a file system that refuses a rename that never replaces (some network
// file systems answer EINVAL) keeps every message all the same.
TEST_F(ChannelVoiceMailTest, AMessageIsKeptWhereTheRenameCannotRefuseToReplace) {
    ChangedSystemCalls changed;
    refuseRenamesThatNeverReplace(changed);
    const QStringList events = leaveOneMessage();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(rows("select code from voicemail"), QStringList(events[0]));
    const QDir bank(QDir(service_.dir()).filePath("Voice Mail Bank"));
    const QStringList files = bank.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_EQ(rows("select filename from voicemail"), files);
}

TEST_F(ChannelVoiceMailTest, AMailboxIsOpenOnlyAfterItsPasswordWasChecked) {
    exec(
        "insert into voicemail (usercode, date_time, filename, washear) values ((select code "
        "from users where login='VMUSER'), :prmDatetime1, 'm.wav', 'false')",
        [](TMyQuery& q) { q.ParamByName("prmDatetime1").SetValue(QDateTime::currentDateTime()); });
    const QString id = rows("select code from voicemail").value(0);
    const int code = run({{opBegin, {}},
                          {opCreateVar, {"box"}},
                          {opSetVar, {"box", "123"}},
                          {opCreateVar, {"pw"}},
                          {opCreateVar, {"ok"}},
                          {opCreateVar, {"mid"}},
                          {opCreateVar, {"has"}},
                          {opIsBoxEmpty, {"box", "has"}},
                          {opGetMailList, {"box"}},
                          {opGetMessageID, {"mid"}},
                          {opLogEvent, {"9", "before %has% %mid%"}},
                          {opSetVar, {"pw", "0000"}},
                          {opCheckBoxPassword, {"box", "pw", "ok"}},
                          {opGetMailList, {"box"}},
                          {opGetMessageID, {"mid"}},
                          {opLogEvent, {"9", "wrong %ok% %mid%"}},
                          {opDeleteAllVoiceMail, {"box"}},
                          {opSetVar, {"pw", "4567"}},
                          {opCheckBoxPassword, {"box", "pw", "ok"}},
                          {opGetMailList, {"box"}},
                          {opGetMessageID, {"mid"}},
                          {opLogEvent, {"9", "right %ok% %mid%"}},
                          {opEnd, {}}});
    const QStringList events = programEvents(code);
    ASSERT_EQ(events.size(), 3) << events.join("\n").toStdString();
    EXPECT_EQ(events[0], "BEFORE 1 0");
    EXPECT_EQ(events[1], "WRONG 0 0");
    EXPECT_EQ(events[2], "RIGHT 1 " + id);
    // The delete asked for with the wrong password did nothing.
    EXPECT_EQ(rows("select code from voicemail"), QStringList({id}));
}

}  // namespace
}  // namespace channeltest
