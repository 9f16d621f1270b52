// The event-log, report, voice-mail and settings requests against the whole
// service on loopback with its local tables.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <mutex>

#include "db/my_query.h"
#include "db/reader_stores.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "protocol/console_server.h"
#include "records/channel_rec.h"
#include "records/event_rec.h"
#include "records/settings_recs.h"
#include "records/vcmail_rec.h"
#include "requests/reply_workers.h"
#include "text/cp1251.h"
#include "time/tdatetime.h"
#include "wire/byte_io.h"
#include "wire/packet.h"

using namespace harness;

namespace {

// Each test gets its own fixture, so each test runs against a new TestService. The helpers below
// change the service's state only through service_.call, on the service's own thread.
class RecordsRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If SetUp fails here, gtest does not run the test body. The channel table is emptied
        // after this check, so every test starts with no channels and adds the ones its filters
        // name.
        ASSERT_TRUE(service_.started());
        // The tests lay out their own channels in place of the recorder's.
        exec(QStringLiteral("delete from channellist"));
    }

    // A console with exactly `rights`, logged in as `login` (the connection record
    // is set on the service thread, as a successful login leaves it).
    void connectAs(WireClient& c, std::initializer_list<int> rights,
                   const QString& login = QStringLiteral("TULPO")) {
        // Each helper call depends on the one before it: connect, then one round trip, then
        // editing the client record. A failed step stops the helper.
        ASSERT_TRUE(c.connectTo(service_.port()));
        // The version request is answered before any login. Once its reply arrives, the service
        // has registered this connection, so the record edited next exists.
        ASSERT_TRUE(reply::isSuccess(c.request(msg::request(rqSendServerVer)), rqSendServerVer));
        service_.call([&](SecretaryService& s) {
            // back() is taken to be this console's record. Connect consoles one at a time through
            // connectAs, so that no later connection becomes the last record before this edit
            // runs.
            TClientRec& rec = s.console()->clients().back();
            // All rights are cleared first, then each listed index is set to 1. An empty list
            // leaves the console with no rights at all, as the `other` console in the event-log
            // test shows.
            rec.Rights = {};
            for (int r : rights) {
                rec.Rights[r] = 1;
            }
            rec.Login = login;
        });
    }

    // The statement runs through the service's own query object, with each map entry bound by
    // parameter name. EXPECT rather than ASSERT reports the failing SQL and lets the test go on.
    void exec(const QString& sql, const QVariantMap& params = {}) {
        service_.call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.ClearSQL();
            q.AddSQL(sql);
            for (auto it = params.begin(); it != params.end(); ++it) {
                q.ParamByName(it.key()).SetValue(it.value());
            }
            EXPECT_TRUE(q.ExecSQL()) << sql.toStdString();
        });
    }

    // The user name is always the hard name plus " user". ChannelsForReportAndRights checks for
    // "L2 user" in its reply.
    void addChannel(int code, const QString& name) {
        exec(QStringLiteral("insert into channellist (code, devicename, channelhardname, "
                            "channelusername) values (:prmInt, 'Плата', :prmStr, :prmStr2)"),
             {{"prmInt", code}, {"prmStr", name}, {"prmStr2", name + " user"}});
    }

    // Only the type, channel, time and text vary. The type goes into msgtypecode, which the
    // event-log mask filters on. msgcode, MsgWithCmd and "message" get fixed values.
    void addEvent(int channel, const QDateTime& at, int type, const QString& text) {
        exec(QStringLiteral("insert into eventlog (date_time, msgtypecode, msgcode, channelcode, "
                            "msg, MsgWithCmd, \"message\") values (:prmDateTime1, :prmInt, 0, "
                            ":prmInt2, :prmStr, 1, 'x')"),
             {{"prmDateTime1", at}, {"prmInt", type}, {"prmInt2", channel}, {"prmStr", text}});
    }

    // The service holds the tables, the console server and the reply workers that every request in
    // this fixture reaches.
    TestService service_;
};

// Request layout: start time as f64 at 26, end time at 34, the type mask byte at 42, the name
// count as i32 at 43, then the names from 47. Each name is in the cp1251 code page and ends with a
// NUL. For example, {"L1", "L2"} gives a 6-byte body "L1\0L2\0" and a 53-byte message.
QByteArray eventLogRequest(double start, double end, uint8_t mask, const QStringList& names) {
    QByteArray body;
    for (const QString& n : names) {
        body += cp1251::encode(n) + '\0';
    }
    QByteArray m = msg::request(rqSendEventLog, 47 + body.size());
    wire::putF64(m, 26, start);
    wire::putF64(m, 34, end);
    wire::putU8(m, 42, mask);
    wire::putI32(m, 43, static_cast<int32_t>(names.size()));
    // The message was made 47 + body.size() bytes long, so this replace overwrites the tail with
    // the names and does not grow the array.
    m.replace(47, body.size(), body);
    return m;
}

// The rows are decoded as fixed eventrec::kSize records by readEventRec. Their order is the order
// the reply holds them in.
std::vector<TEventRec> events(const QByteArray& m) {
    return reply::items<TEventRec>(m, eventrec::kSize, readEventRec);
}

}  // namespace

// The cases show the filter rules. A bound of 0 leaves that side open. The mask's bit k selects
// type k + 1, and a mask of 0 selects every type. Names select by channel hard name. Results come
// back in time order.
TEST_F(RecordsRequestsTest, EventLogFilters) {
    addChannel(1, "L1");
    addChannel(2, "L2");
    const QDateTime day(QDate(2026, 5, 4), QTime(10, 0));
    addEvent(1, day, 1, "один");
    addEvent(2, day.addSecs(60), 3, "два");
    addEvent(1, day.addSecs(120), 5, "три");
    addEvent(2, day.addDays(1), 2, "четыре");

    WireClient c;
    connectAs(c, {12});
    // The event times are converted to the double form the request carries. The second case asks
    // for exactly t0 to t1 and gets both events, so each bound includes its own instant.
    const double t0 = tdt::fromDateTime(day);
    const double t1 = tdt::fromDateTime(day.addSecs(60));
    struct Case {
        double start, end;
        uint8_t mask;
        QStringList names;
        QStringList texts;
    };
    // Worked mask example: 5 is binary 101, so bits 0 and 2 select types 1 and 3, which are "один"
    // and "два". The type-5 and type-2 events are left out.
    const Case cases[] = {
        {0, 0, 0, {}, {"один", "два", "три", "четыре"}},
        {t0, t1, 0, {}, {"один", "два"}},  // both bounds inclusive
        {t1, 0, 0, {}, {"два", "три", "четыре"}},
        {0, 0, 5, {}, {"один", "два"}},  // types 1 and 3
        {0, 0, 0, {"L2"}, {"два", "четыре"}},
        {0, 0, 0, {"L1", "L2"}, {"один", "два", "три", "четыре"}},
        {0, 0, 0, {"L1' or '1'='1"}, {}},  // a name is only ever a value
    };
    for (const Case& cs : cases) {
        const QByteArray r = c.request(eventLogRequest(cs.start, cs.end, cs.mask, cs.names));
        ASSERT_TRUE(reply::isSuccess(r, rqSendEventLog)) << reply::describe(r).toStdString();
        QStringList texts;
        for (const TEventRec& e : events(r)) {
            texts << e.msg;
        }
        // On failure, the message shows the case's names and mask, because the texts alone do not
        // identify which case failed.
        EXPECT_EQ(texts, cs.texts) << cs.names.join(",").toStdString() << int(cs.mask);
    }
    const auto all = events(c.request(eventLogRequest(0, 0, 0, {})));
    ASSERT_EQ(all.size(), 4u);
    // Row 1 is "два", written on channel 2. Its hard name "L2" comes from the channel table, not
    // from the event row.
    EXPECT_EQ(all[1].channelHardName, "L2");
    EXPECT_EQ(all[1].msgType, 3);
    EXPECT_NEAR(all[1].dateTime, t1, 1e-6);

    // A name count that runs past the message is refused.
    QByteArray lie = eventLogRequest(0, 0, 0, {"L1"});
    // Only one name follows the count at offset 43, so a count of 1000 would need far more bytes
    // than the message has.
    wire::putI32(lie, 43, 1000);
    EXPECT_TRUE(reply::isError(c.request(lie), errUnknownRequest));
}

// The rows are written into the reply straight from the database row: texts are
// trimmed, cut to their field (a character outside the code page, one half of a pair
// included, becomes '?'), NUL-terminated, and a null text is empty. Checked byte by
// byte, as is the reply that selects nothing.
TEST_F(RecordsRequestsTest, EventLogReplyBytes) {
    addChannel(1, "L1");
    const QDateTime at(QDate(2026, 5, 4), QTime(10, 0));
    const QString longMsg = QString(48, QChar(0x436)) + QString::fromUtf8("\xF0\x9F\x98\x80xyz");
    const QString sql = QStringLiteral(
        "insert into eventlog (code, date_time, msgtypecode, msgcode, channelcode, msg, "
        "MsgWithCmd, \"message\") values (:prmInt, :prmDateTime1, :prmInt2, :prmInt3, 1, "
        ":prmStr, :prmInt4, :prmStr2)");
    // The "message" column gets a null QVariant. The expected row shows it as an empty, NUL-filled
    // field.
    exec(sql, {{"prmInt", 101},
               {"prmDateTime1", at},
               {"prmInt2", 2},
               {"prmInt3", 9},
               {"prmStr", QStringLiteral("  ") + longMsg + QStringLiteral("  ")},
               {"prmInt4", 5},
               {"prmStr2", QVariant()}});
    // The first character of this text is outside the code page and becomes '?'. The trailing tab
    // is trimmed. The msgcode -1 must come back as signed, and " x " is trimmed to "x".
    exec(sql, {{"prmInt", 102},
               {"prmDateTime1", at.addSecs(1)},
               {"prmInt2", 4},
               {"prmInt3", -1},
               {"prmStr", QString::fromUtf8("\xC4\x81 tab\t")},
               {"prmInt4", 0},
               {"prmStr2", QStringLiteral(" x ")}});

    WireClient c;
    connectAs(c, {12});
    const QByteArray r = c.request(eventLogRequest(0, 0, 0, {}));
    // 30 bytes come before the rows: the header up to 26 and the 4-byte row count at 26. Two rows
    // follow at eventrec::kSize each.
    ASSERT_EQ(r.size(), 30 + 2 * eventrec::kSize);
    // The whole reply is compared with this packet, so every byte that is not written below must
    // match the service's exactly. That includes the padding after each text in its field.
    QByteArray expected = packet::make(successCode(rqSendEventLog), packet::kKindRequest, r.size());
    wire::putI32(expected, 26, 2);
    struct Row {
        int32_t code, type, msgCode, withCmd;
        QByteArray msg, message;
    };
    const Row rows[] = {{101, 2, 9, 5, QByteArray(48, '\xE6') + "??", ""},
                        {102, 4, -1, 0, "? tab", "x"}};
    for (int i = 0; i < 2; ++i) {
        const qsizetype o = 30 + i * eventrec::kSize;
        const Row& row = rows[i];
        wire::putI32(expected, o + eventrec::kCode, row.code);
        // The date-time is compared as a number below.
        expected.replace(o + eventrec::kDateTime, 8, r.mid(o + eventrec::kDateTime, 8));
        wire::putI32(expected, o + eventrec::kMsgType, row.type);
        wire::putI32(expected, o + eventrec::kMsgCode, row.msgCode);
        expected.replace(o + eventrec::kMsg, row.msg.size(), row.msg);
        expected.replace(o + eventrec::kChannelHardName, 2, "L1");
        wire::putI32(expected, o + eventrec::kMsgWithCmd, row.withCmd);
        expected.replace(o + eventrec::kMessage, row.message.size(), row.message);
        EXPECT_NEAR(wire::getF64(r, o + eventrec::kDateTime), tdt::fromDateTime(at.addSecs(i)),
                    1e-8);
    }
    // The hex form with spaces makes a failing comparison show which byte differs.
    EXPECT_EQ(r.toHex(' '), expected.toHex(' '));

    // No channel is named "L9", so nothing is selected. The reply must equal, byte for byte, the
    // packet built from the success code alone.
    const QByteArray none = c.request(eventLogRequest(0, 0, 0, {"L9"}));
    QByteArray empty = packet::make(successCode(rqSendEventLog));
    EXPECT_EQ(none.toHex(' '), empty.toHex(' '));
}

// The event log is built off the service thread: while it is, another console's
// small request is answered, and everything for the waiting console (its next reply,
// a notice) comes after its event log, in order. The reply workers are held busy
// until the test lets them go, so nothing here depends on timing.
TEST_F(RecordsRequestsTest, SmallRequestsAreAnsweredWhileAnEventLogIsBuilt) {
    addChannel(1, "L1");
    const QDateTime day(QDate(2026, 5, 4), QTime(10, 0));
    // Fifty rows give the event-log reply some size; the blocked workers below, not the row count,
    // keep the log from being built early.
    for (int i = 0; i < 50; ++i) {
        addEvent(1, day.addSecs(i), 1, QStringLiteral("событие %1").arg(i));
    }
    WireClient waiting, other;
    // The waiting console gets rights 1 and 12. Right 12 lets it read the event log, and right 1
    // makes it one of the holders notified below. The other console has no rights and is still
    // answered the version.
    connectAs(waiting, {1, 12});
    connectAs(other, {});

    std::mutex gate;
    // The test holds the gate from here on, so every job that locks it blocks until held.unlock().
    std::unique_lock<std::mutex> held(gate);
    service_.call([&](SecretaryService& s) {
        // One blocking job is posted per worker thread, so all workers are busy. The event log
        // posted next must wait behind them. Each job returns an empty function, which leaves
        // nothing to run after it.
        for (int i = 0; i < s.replyWorkers().threadCount(); ++i) {
            s.replyWorkers().post([&gate](ReaderStores&) {
                std::lock_guard<std::mutex> wait(gate);
                return std::function<void()>();
            });
        }
    });

    // send does not wait for a reply. The log request is queued while every worker is blocked.
    waiting.send(eventLogRequest(0, 0, 0, {}));
    // The other console's version request is answered while the event log waits. This shows the
    // service thread is not held up by the pending log.
    EXPECT_TRUE(reply::isSuccess(other.request(msg::request(rqSendServerVer)), rqSendServerVer));
    // The waiting console's notice and its next reply wait behind its event log.
    service_.call(
        [](SecretaryService& s) { s.console()->notifyRightHolders(1, ntfChannelsChanged); });
    waiting.send(msg::request(rqSendServerVer));
    EXPECT_TRUE(reply::isSuccess(other.request(msg::request(rqSendServerVer)), rqSendServerVer));
    // For 100 ms nothing reaches the waiting console. Neither its notice nor its version reply may
    // go ahead of its event log.
    EXPECT_FALSE(waiting.socket().waitForReadyRead(100));

    // Releasing the gate frees the workers. Only then can the event log be built and sent,
    // followed by whatever was held back for that console.
    held.unlock();
    const QByteArray log = waiting.readMessage();
    ASSERT_TRUE(reply::isSuccess(log, rqSendEventLog)) << reply::describe(log).toStdString();
    EXPECT_EQ(events(log).size(), 50u);
    // The notice arrives after the log and is checked with isError against its notice code. The
    // version reply comes last, in the order the items arose.
    EXPECT_TRUE(reply::isError(waiting.readMessage(), ntfChannelsChanged));
    EXPECT_TRUE(reply::isSuccess(waiting.readMessage(), rqSendServerVer));
}

TEST_F(RecordsRequestsTest, ChannelsForReportAndRights) {
    addChannel(1, "L1");
    addChannel(2, "L2");
    const QDateTime day(QDate(2026, 5, 4), QTime(10, 0));
    addEvent(2, day, 3, "x");
    addEvent(1, day, 2, "y");

    WireClient c;
    connectAs(c, {12});
    QByteArray rq = msg::request(rqSendChannelsForReport);
    wire::putF64(rq, 26, tdt::fromDateTime(day.addDays(-1)));
    wire::putF64(rq, 34, tdt::fromDateTime(day.addDays(1)));
    // 21 is binary 10101, which sets bits 0, 2 and 4. Only channel 2, whose event has type 3,
    // comes back. Channel 1's type-2 event does not match.
    wire::putU8(rq, 42, 21);
    // Right 12 is enough for the event log but not for this report. Right 17 is needed.
    EXPECT_TRUE(reply::isError(c.request(rq), errNoRights));

    WireClient r;
    connectAs(r, {17});
    const QByteArray m = r.request(rq);
    ASSERT_TRUE(reply::isSuccess(m, rqSendChannelsForReport));
    const auto channels = reply::items<TChannelRec>(m, channelrec::kSize, readChannelRec);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channelhardname, "L2");
    EXPECT_EQ(channels[0].channelusername, "L2 user");
    wire::putU8(rq, 42, 0);
    // A mask of 0 selects every type in the event log, but here it is refused with errQuery.
    EXPECT_TRUE(reply::isError(r.request(rq), errQuery));
}

namespace {

// A 46-byte RIFF/WAVE header: an 18-byte fmt chunk with PCM format 1, one channel, 11025 Hz, 11025
// bytes per second, 1-byte blocks and 8 bits. The two bytes at 36 stay 0, and "data" with its size
// comes next. The RIFF size is the file size minus 8: 46 + n - 8 = 38 + n.
QByteArray wavFile(const QByteArray& samples) {
    QByteArray f(46, '\0');
    f.replace(0, 4, "RIFF");
    wire::put<uint32_t>(f, 4, 38 + samples.size());
    f.replace(8, 8, "WAVEfmt ");
    wire::put<uint32_t>(f, 16, 18);
    wire::put<uint16_t>(f, 20, 1);
    wire::put<uint16_t>(f, 22, 1);
    wire::put<uint32_t>(f, 24, 11025);
    wire::put<uint32_t>(f, 28, 11025);
    wire::put<uint16_t>(f, 32, 1);
    wire::put<uint16_t>(f, 34, 8);
    f.replace(38, 4, "data");
    wire::put<uint32_t>(f, 42, samples.size());
    return f + samples;
}

// Layout: the message code at 26, the offset into the samples at 30, and the number of bytes
// wanted at 53. Other bytes stay as msg::request made them.
QByteArray chunkRequest(int code, int offset, int wanted) {
    QByteArray m = msg::request(rqSendChunkVcMail);
    wire::putI32(m, 26, code);
    wire::putI32(m, 30, offset);
    wire::putI32(m, 53, wanted);
    return m;
}

// The code count is at 26, then one 4-byte code per entry from 30. An empty list gives a 30-byte
// message with a count of 0.
QByteArray deleteRequest(const QList<int>& codes) {
    QByteArray m = msg::request(rqDeleteVcMail, 30 + codes.size() * 4);
    wire::putI32(m, 26, static_cast<int32_t>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        wire::putI32(m, 30 + i * 4, codes[i]);
    }
    return m;
}

}  // namespace

TEST_F(RecordsRequestsTest, VoiceMailListStreamAndDelete) {
    exec(
        QStringLiteral("insert into users (code, login, parole, rolecode, \"active\") values "
                       "(50, 'PETROV', 'x', 1, 'true')"));
    QByteArray samples;
    // 251 does not divide 1024, since 1024 mod 251 is 20. A chunk joined at a wrong 1024-byte
    // offset would therefore not match the samples.
    for (int i = 0; i < 5000; ++i) {
        samples += char(i % 251);
    }
    const QDir bank(service_.dir() + "/Voice Mail Bank");
    for (int code : {7, 8}) {
        QFile f(bank.filePath(QStringLiteral("m%1.wav").arg(code)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wavFile(samples));
    }
    // usercode is looked up from the login, so message 7 belongs to the user TULPO and message 8
    // to PETROV, code 50.
    const QString tulpo = QStringLiteral(
        "insert into voicemail (code, usercode, date_time, abonentnumber, washear, filename) "
        "values (:prmInt, (select code from users where login=:prmStr), :prmDateTime1, '123', "
        "'false', :prmStr2)");
    const QDateTime at(QDate(2026, 6, 1), QTime(8, 30));
    exec(tulpo, {{"prmInt", 7}, {"prmStr", "TULPO"}, {"prmDateTime1", at}, {"prmStr2", "m7.wav"}});
    exec(tulpo, {{"prmInt", 8}, {"prmStr", "PETROV"}, {"prmDateTime1", at}, {"prmStr2", "m8.wav"}});

    auto list = [](WireClient& c) {
        return reply::items<TVcMailListRec>(c.request(msg::request(rqSendVcMailList)),
                                            vcmailrec::kSize, readVcMailListRec);
    };
    WireClient all, own;
    // Right 14 lists every message. Right 15 lists only the messages of the console's own login,
    // which is PETROV here.
    connectAs(all, {14});
    connectAs(own, {15}, QStringLiteral("PETROV"));
    ASSERT_EQ(list(all).size(), 2u);
    const auto mine = list(own);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].code, 8);
    EXPECT_EQ(mine[0].login, "PETROV");
    EXPECT_EQ(mine[0].abonentNumber, "123");
    EXPECT_FALSE(mine[0].wasHear);

    // With right 15 alone another user's message can be neither played nor deleted.
    EXPECT_TRUE(reply::isError(own.request(chunkRequest(7, 0, 100)), errNoRights));
    EXPECT_TRUE(reply::isError(own.request(deleteRequest({7, 8})), errNoRights));

    // Asked for no bytes, the service tells the format and the size, and the message is
    // not counted as listened to.
    const QByteArray look = own.request(chunkRequest(8, 0, 0));
    ASSERT_TRUE(reply::isSuccess(look, rqSendChunkVcMail)) << reply::describe(look).toStdString();
    EXPECT_EQ(wire::getI32(look, 30), 5000);
    EXPECT_EQ(look[34], 0);
    EXPECT_EQ(wire::get<uint32_t>(look, 39), 11025u);
    EXPECT_EQ(wire::getI32(look, 53), 0);
    EXPECT_FALSE(list(own)[0].wasHear);

    QByteArray joined;
    // 5000 bytes in 1024-byte chunks take offsets 0 to 4096. That is five replies, the last
    // holding 904 bytes. The end flag at 34 ends the loop.
    for (int off = 0;; off += 1024) {
        const QByteArray r = own.request(chunkRequest(8, off, 1024));
        ASSERT_TRUE(reply::isSuccess(r, rqSendChunkVcMail)) << reply::describe(r).toStdString();
        EXPECT_EQ(wire::getI32(r, 30), 5000);
        EXPECT_EQ(wire::get<uint32_t>(r, 39), 11025u);  // the format's sample rate
        const int32_t b = wire::getI32(r, 53);
        // The reply is never shorter than 277 bytes. A full 1024-byte chunk gives 57 + 1024 =
        // 1081. The samples always start at 57.
        EXPECT_EQ(packet::len(r), std::max(277, 57 + b));
        joined += r.mid(57, b);
        if (r[34]) {
            break;
        }
    }
    EXPECT_EQ(joined, samples);
    // The message counts as listened to only after it has been streamed, not after the look with 0
    // bytes wanted.
    EXPECT_TRUE(list(own)[0].wasHear);

    // Code 9 names no message, yet the request succeeds. Only message 7's row and its file go, and
    // message 8's file stays.
    EXPECT_TRUE(reply::isSuccess(all.request(deleteRequest({7, 9})), rqDeleteVcMail));
    EXPECT_FALSE(QFile::exists(bank.filePath("m7.wav")));
    EXPECT_TRUE(QFile::exists(bank.filePath("m8.wav")));
    ASSERT_EQ(list(all).size(), 1u);
    // Once its row is gone, message 7 gets errNoAudioFile.
    EXPECT_TRUE(reply::isError(all.request(chunkRequest(7, 0, 10)), errNoAudioFile));

    // A request without codes names nothing: refused, nothing deleted.
    EXPECT_TRUE(reply::isError(all.request(deleteRequest({})), errQuery));
    ASSERT_EQ(list(all).size(), 1u);

    QFile::remove(bank.filePath("m8.wav"));
    // Message 8's row remains but its file was removed, so the same error is given.
    EXPECT_TRUE(reply::isError(all.request(chunkRequest(8, 0, 10)), errNoAudioFile));
    QByteArray lie = deleteRequest({8});
    // One code follows the count at 26, so a count of 10000 runs past the message and is refused
    // with errUnknownRequest.
    wire::putI32(lie, 26, 10000);
    EXPECT_TRUE(reply::isError(all.request(lie), errUnknownRequest));
}

TEST_F(RecordsRequestsTest, SettingsRoundTripsAndRefusals) {
    WireClient c;
    ASSERT_TRUE(c.connectTo(service_.port()));
    // The version is answered before any login.
    const QByteArray ver = c.request(msg::request(rqSendServerVer));
    ASSERT_TRUE(reply::isSuccess(ver, rqSendServerVer));
    const int32_t l = wire::getI32(ver, 26);
    EXPECT_EQ(QString::fromLatin1(ver.mid(30, l)).count('.'), 3);
    EXPECT_EQ(ver[30 + l], '\0');
    // On a connection with no login, the version is answered but the server parameters are
    // refused.
    EXPECT_TRUE(reply::isError(c.request(msg::request(rqSendServerParams)), errNoRights));

    WireClient admin;
    connectAs(admin, {11});
    // The test folder's settings have no Win_NT_Authorize: the database settings cannot be read.
    EXPECT_TRUE(reply::isError(admin.request(msg::request(rqSendDBSource)), errRegistry));

    QByteArray set = msg::request(rqSetDBSource);
    writeDBSourceRec(set, 26, {false, false, true, "sql01", "Secretary", "sa", "secret", 15000});
    ASSERT_TRUE(reply::isSuccess(admin.request(set), rqSetDBSource));
    writeDBSourceRec(set, 26, {false, false, true, "sql02", "Secretary", "sa", "", 15000});
    // This second write has an empty password. The read below shows the password is not sent back,
    // and the stored "secret" remains.
    ASSERT_TRUE(reply::isSuccess(admin.request(set), rqSetDBSource));
    const QByteArray got = admin.request(msg::request(rqSendDBSource));
    ASSERT_TRUE(reply::isSuccess(got, rqSendDBSource));
    const TDBSourceRec rec = readDBSourceRec(got, 26);
    EXPECT_EQ(rec.serverName, "sql02");
    EXPECT_TRUE(rec.winNtAuthorize);
    EXPECT_TRUE(rec.password.isEmpty());  // never sent back
    service_.call([](SecretaryService& s) {
        EXPECT_EQ(s.config().readString("ADO_Password"), QString("secret"));  // kept
    });
    // A database name containing ";" is refused as a whole.
    writeDBSourceRec(set, 26, {false, true, false, "s", "db; drop table x", "sa", "", 1});
    EXPECT_TRUE(reply::isError(admin.request(set), errUnknownRequest));
    // Nothing the next start would refuse is written.
    for (const TDBSourceRec& bad : {TDBSourceRec{false, true, true, "", "Secretary", "", "", 1},
                                    TDBSourceRec{false, false, true, "s", "db", "", "", 600001}}) {
        writeDBSourceRec(set, 26, bad);
        EXPECT_TRUE(reply::isError(admin.request(set), errUnknownRequest));
    }
    // The refused writes left the configuration as the last accepted write set it.
    service_.call([](SecretaryService& s) {
        EXPECT_EQ(s.config().readString("ADO_Server_SQL_Name"), QString("sql02"));
    });

    QByteArray params = msg::request(rqSetServerParams);
    writeServerParamsRec(params, 26, {8000, true, 300});
    ASSERT_TRUE(reply::isSuccess(admin.request(params), rqSetServerParams));
    const QByteArray back = admin.request(msg::request(rqSendServerParams));
    EXPECT_EQ(readServerParamsRec(back, 26), (TServerParamsRec{8000, true, 300}));
    // The flash time takes effect in the running service as soon as the save succeeds.
    service_.call([](SecretaryService& s) { EXPECT_EQ(s.flashTime(), 300); });

    // The refusals mark the accepted ranges. Port 1000 is below 1001. Flash times -1, 99 and 991
    // fall outside 100 to 990.
    for (const TServerParamsRec bad :
         {TServerParamsRec{1000, false, 100}, TServerParamsRec{8000, false, -1},
          TServerParamsRec{8000, false, 99}, TServerParamsRec{8000, false, 991}}) {
        writeServerParamsRec(params, 26, bad);
        EXPECT_TRUE(reply::isError(admin.request(params), errUnknownRequest));
    }
    // The refused saves changed neither the running flash time nor the stored port.
    service_.call([](SecretaryService& s) { EXPECT_EQ(s.flashTime(), 300); });
    EXPECT_EQ(readServerParamsRec(admin.request(msg::request(rqSendServerParams)), 26).port, 8000);
}

// A console logged in with the right to the settings (11) alone.
void connectWithSettingsRight(TestService& service, WireClient& admin) {
    ASSERT_TRUE(admin.connectTo(service.port()));
    ASSERT_TRUE(reply::isSuccess(admin.request(msg::request(rqSendServerVer)), rqSendServerVer));
    // This does the same as the fixture's connectAs, for tests that build their own TestService
    // outside the fixture.
    service.call([](SecretaryService& s) {
        TClientRec& rec = s.console()->clients().back();
        rec.Rights = {};
        rec.Rights[11] = 1;
        rec.Login = QStringLiteral("TULPO");
    });
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings page's save on a file an administrator wrote: only the lines of the values
// that change are new; the byte-order mark, CR LF, comments, order, spacing, a name's case
// and the other values (a password with ";" among them) stay byte for byte, and a value the
// service already reads as the one sent keeps its line as written.
TEST(SettingsSave, AHandWrittenFileKeepsAllButTheLinesOfChangedValues) {
    // The file mixes a byte-order mark, CR LF line ends, comments starting with ";" and "#", a
    // blank line, and a name with spaces around "=". A save must keep all of these.
    const QByteArray handWritten =
        "\xEF\xBB\xBF; Настройки площадки\r\n"
        "TULPO_Password=Abc;123\r\n"
        "\r\n"
        "# порт для консолей\r\n"
        "TCP_IP_PORT = 21234\r\n"
        "FlashTime=100\r\n"
        "MS_SQL=0\r\n";
    struct Case {
        const char* what;
        QByteArray before;
        TServerParamsRec sent;
        QByteArray after;
    };
    // In the first case, "TCP_IP_PORT =" keeps its name and spacing while only the value changes.
    // The missing PhoneHandsetOn is appended as 0, with the file's own CR LF ending.
    const std::vector<Case> cases = {
        {"changed values",
         handWritten,
         {8000, false, 300},
         "\xEF\xBB\xBF; Настройки площадки\r\n"
         "TULPO_Password=Abc;123\r\n"
         "\r\n"
         "# порт для консолей\r\n"
         "TCP_IP_PORT =8000\r\n"
         "FlashTime=300\r\n"
         "MS_SQL=0\r\n"
         "PhoneHandsetOn=0\r\n"},
        {"values that differ only in blanks or in how a Boolean is written",
         "MS_SQL=0\nTCP_IP_PORT= 24201\nPhoneHandsetOn=true\nFlashTime=300 \n",
         {24201, true, 300},
         "MS_SQL=0\nTCP_IP_PORT= 24201\nPhoneHandsetOn=true\nFlashTime=300 \n"},
        {"names in lower case",
         "ms_sql=0\ntcp_ip_port=21234\nflashtime=100\nphonehandseton=0\n",
         {8000, true, 300},
         "ms_sql=0\ntcp_ip_port=8000\nflashtime=300\nphonehandseton=1\n"},
    };
    for (const Case& c : cases) {
        // Ini::Whole makes the case's bytes the entire settings file the service starts on.
        TestService service(c.before, TestService::Ini::Whole);
        ASSERT_TRUE(service.started()) << c.what;
        WireClient admin;
        connectWithSettingsRight(service, admin);
        QByteArray params = msg::request(rqSetServerParams);
        writeServerParamsRec(params, 26, c.sent);
        ASSERT_TRUE(reply::isSuccess(admin.request(params), rqSetServerParams)) << c.what;
        // Both sides are compared as std::string so a failure prints the file text.
        EXPECT_EQ(fileBytes(QDir(service.dir()).filePath("SecretaryVelmor.ini")).toStdString(),
                  c.after.toStdString())
            << c.what;
        // The values read back must be those sent, even where the file kept its original spelling,
        // such as " 24201" or "true".
        EXPECT_EQ(readServerParamsRec(admin.request(msg::request(rqSendServerParams)), 26), c.sent)
            << c.what;
    }
}

// A settings file that cannot be read or written: the console gets -37, and the service
// log says which file, what was done with it and the reason.
TEST(SettingsSave, AFailedReadOrWriteIsAnswered37WithItsReasonInTheLog) {
    TestService service;  // settings without Win_NT_Authorize
    ASSERT_TRUE(service.started());
    WireClient admin;
    connectWithSettingsRight(service, admin);
    const QString file = QDir(service.dir()).filePath("SecretaryVelmor.ini");
    const QString logFile = QDir(service.dir()).filePath("service.log");
    QByteArray setDb = msg::request(rqSetDBSource);
    writeDBSourceRec(setDb, 26, {false, false, true, "sql01", "Secretary", "sa", "", 15000});
    QByteArray setParams = msg::request(rqSetServerParams);
    writeServerParamsRec(setParams, 26, {8000, true, 300});
    struct Case {
        const char* what;
        std::function<void()> before;
        QByteArray request;
        QString logged;  // "{file}" becomes the settings file
    };
    // The cases run in order on one service and one file. The read-only case for the database
    // settings relies on the permissions the case before it set. The save case relies on the
    // folder that the case before it put in the file's place.
    const std::vector<Case> cases = {
        {"a value the reply needs is missing",
         {},
         msg::request(rqSendDBSource),
         "Не могу прочитать данные из реестра (чтение файла {file}: нет значения "
         "\"Win_NT_Authorize\")"},
        {"a file its owner may not write",
         [&] { ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner)); }, setParams,
         "Ошибка записи данных в реестр (запись файла {file}: the file is read-only: "},
        {"the same, for the database settings",
         {},
         setDb,
         "Ошибка записи данных в реестр (запись файла {file}: the file is read-only: "},
        {"a folder in the file's place",
         [&] {
             ASSERT_TRUE(QFile::remove(file));
             // The settings file becomes a folder, so it can no longer be read as a file by the
             // cases after this one.
             ASSERT_TRUE(QDir().mkdir(file));
         },
         msg::request(rqSendServerParams),
         "нельзя получить доступ к реестру (чтение файла {file}: это папка, а не файл)"},
        {"the same, for a save",
         {},
         setParams,
         "нельзя получить доступ к реестру (чтение файла {file}: это папка, а не файл)"},
    };
    for (const Case& c : cases) {
        if (c.before) {
            c.before();
        }
        // The log's size is taken before each request, so only the entry this request wrote is
        // searched.
        const qint64 logged = fileBytes(logFile).size();
        EXPECT_TRUE(reply::isError(admin.request(c.request), errRegistry)) << c.what;
        const QString entry = QString::fromUtf8(fileBytes(logFile).mid(logged));
        // "{file}" in the expected text is replaced with the actual settings path before the
        // search.
        EXPECT_TRUE(entry.contains(QString(c.logged).replace("{file}", file)))
            << c.what << ": " << entry.toStdString();
    }
}
