// Voice mail through the whole service: a caller records a message and hears it back at
// once, after the time of its recording that the service keeps with it.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "channel/mailbox_codes.h"
#include "channel/spoken_numbers.h"
#include "channel_fixture.h"
#include "program/opcode.h"
#include "testing/channel_rig.h"
#include "wave/wave_header.h"

namespace channeltest {
namespace {

class VoiceMailCallTest : public ChannelServiceTest {};

TEST_F(VoiceMailCallTest, CallerHearsHisMessageAfterTheTimeItWasRecorded) {
    const int program =
        addProgram("Почта", buildProgram({{opBegin, {}},
                                          {opWaitRing, {"1"}},
                                          {opRecordVoiceMail, {"tulpo", "leave.wav"}},
                                          {opGetLastVoiceMailID, {"id"}},
                                          {opPlayVoiceMail, {"id", "24"}},
                                          {opEnd, {}}}));
    const QDir bank(QDir(service_.dir()).filePath("Audio Files Bank"));
    auto writePrompt = [&](const QString& name, int bytes) {
        QFile f(bank.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(QByteArray(bytes, '\x90')));
    };
    writePrompt("leave.wav", 2205);
    // Each word has a length of its own, so the recorder's journal tells which was said.
    const QStringList words = promptWords();
    for (int i = 0; i < words.size(); ++i) {
        writePrompt(words[i] + ".wav", 1000 + 2 * i);
    }
    exec(
        "insert into AudioFiles (NameInServer, NameInClient, IDPrg) values (:prmStr, :prmStr2, "
        ":prmInt)",
        [&](TMyQuery& q) {
            q.ParamByName("prmStr").SetValue(QString("leave.wav"));
            q.ParamByName("prmStr2").SetValue(QString("leave.wav"));
            q.ParamByName("prmInt").SetValue(program);
        });
    ASSERT_EQ(wire::getI32(ask(channelRequest(rqSetChannelPrg, kDevice, "CH1", program)), 5),
              rqSetChannelPrg + 100);
    ASSERT_EQ(wire::getI32(ask(channelRequest(rqStartThread, kDevice, "CH1")), 5),
              rqStartThread + 100);

    QByteArray voice;
    for (int i = 0; i < 22050 * 2; ++i) {
        voice.append(static_cast<char>(i % 256));
    }
    ASSERT_TRUE(sim_->recordSource("CH1", voice).ok);

    QElapsedTimer t;
    t.start();
    QStringList journal;
    auto waitFor = [&](const QString& line) {
        while (t.elapsed() < 40000 && !journal.contains(line)) {
            QThread::msleep(20);
            sim_->journal("CH1", journal);
        }
    };
    // The caller rings once the program runs (a ring before it is cleared from the
    // queue); once the line records, he speaks a little and presses a key.
    ASSERT_TRUE(waitForProgramStart(channel("CH1").code));
    ASSERT_TRUE(sim_->ring("CH1", "5551234", 0).ok);
    waitFor("record-data on");
    ASSERT_TRUE(journal.contains("record-data on")) << journal.join('\n').toStdString();
    QThread::msleep(300);
    ASSERT_TRUE(sim_->keys("CH1", "#").ok);

    QDateTime recordedAt;
    int dataSize = 0;
    while (t.elapsed() < 60000 && !recordedAt.isValid()) {
        QThread::msleep(20);
        service_.call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL("select date_time, filename from voicemail");
            ASSERT_TRUE(q.Open());
            if (!q.DataSet().IsEmpty()) {
                recordedAt = q.DataSet().FieldByName("date_time").AsDateTime();
                dataSize =
                    static_cast<int>(
                        QFileInfo(
                            QDir(service_.dir())
                                .filePath("Voice Mail Bank/" +
                                          q.DataSet().FieldByName("filename").AsString().trimmed()))
                            .size()) -
                    wave::kHeaderSize;
            }
        });
    }
    ASSERT_TRUE(recordedAt.isValid());
    ASSERT_GT(dataSize, 0);

    // Played back: the hours and minutes of its recording, one prompt a word, then the message.
    QStringList expected;
    for (const QString& w : dateTimePhrase(sdHours | sdMinutes, recordedAt).split(' ')) {
        expected << QString("audio %1 only").arg(1000 + 2 * words.indexOf(w));
    }
    while (t.elapsed() < 80000 && !journal.contains("on-hook")) {
        QThread::msleep(20);
        sim_->journal("CH1", journal);
    }
    const qsizetype from = journal.indexOf("record-data off");
    ASSERT_GE(from, 0);
    EXPECT_EQ(journal.mid(from + 1, expected.size()), expected) << journal.join('\n').toStdString();
    // Then the message itself, in one piece or several depending on how long the caller spoke.
    qsizetype played = 0;
    for (qsizetype i = from + 1 + expected.size(); i < journal.size(); ++i) {
        const QStringList parts = journal[i].split(' ');
        if (parts.size() != 3 || parts[0] != "audio") {
            break;
        }
        played += parts[1].toInt();
        if (parts[2] == "only" || parts[2] == "last") {
            break;
        }
    }
    EXPECT_EQ(played, dataSize / 2) << journal.join('\n').toStdString();
}

}  // namespace
}  // namespace channeltest
