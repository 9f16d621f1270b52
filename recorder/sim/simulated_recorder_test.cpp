// The simulated recorder, driven only through the recorder interface and the
// control operations, on a manual clock.

#include "sim/simulated_recorder.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "sim/sim_clients.h"
#include "sim/sim_core.h"

using namespace sim;
using namespace velmor;

namespace {

// Member order matters: clock is built before rec, which is given it, and ch is made from rec.
// They are destroyed in reverse, so the client goes before the recorder and the clock goes last.
// The default config has one device with channels CH1 to CH4.
class SimScenario : public ::testing::Test {
protected:
    ManualClock clock;
    SimulatedRecorder rec{SimConfig::defaults(), clock};
    std::unique_ptr<IVelmorChannelClient> ch = rec.createChannelClient();

    // ASSERT_* in a void helper only leaves the helper, so after a failed attach the test body
    // goes on, though the test is already marked failed.
    void attach(int32_t mode = kAttachShared, bool detect = true) {
        ASSERT_EQ(ch->Connect(QStringLiteral("CH1"), mode, 0, 0), kOk);
        ASSERT_EQ(ch->SetOutput(kVTrue), kOk);
        ASSERT_EQ(ch->SetDTMFDetect(toVBool(detect)), kOk);
    }

    // Drains the queue with PeekMessage until it stops answering kOk; an empty queue yields an
    // empty vector.
    static std::vector<TRecorderMessage> take(IVelmorChannelClient& c) {
        std::vector<TRecorderMessage> out;
        TRecorderMessage m;
        while (c.PeekMessage(m) == kOk) {
            out.push_back(m);
        }
        return out;
    }
    static std::vector<int32_t> codes(IVelmorChannelClient& c) {
        std::vector<int32_t> out;
        for (const TRecorderMessage& m : take(c)) {
            out.push_back(m.code());
        }
        return out;
    }
    std::vector<int32_t> codes() { return codes(*ch); }

    // Rings without a limit, answers with OffHook and throws away the ring, caller number and loop
    // messages, leaving an answered call and an empty queue.
    void answeredCall() {
        attach();
        ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QStringLiteral("101"), 0).ok);
        ASSERT_EQ(ch->OffHook(), kOk);
        take(*ch);
    }
};

using Codes = std::vector<int32_t>;

TEST_F(SimScenario, RingsAreNumberedWithTheCallerAfterTheFirstAndStopWhenAnswered) {
    attach();
    ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QStringLiteral("84951234567"), 0).ok);
    std::vector<TRecorderMessage> first = take(*ch);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].code(), RM_RING);
    // Ring numbers start at 1, and RM_CALLER_ID follows ring 1 in the same delivery.
    EXPECT_EQ(first[0].arg(), 1);
    EXPECT_EQ(first[1].code(), RM_CALLER_ID);
    EXPECT_EQ(first[1].argText32(), QStringLiteral("84951234567"));

    // Rings are 5000 ms apart: at 4999 ms nothing has come, and 1 ms later ring 2 arrives.
    clock.advance(4999);
    EXPECT_EQ(codes(), Codes{});
    clock.advance(1);
    std::vector<TRecorderMessage> second = take(*ch);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].arg(), 2);

    EXPECT_EQ(ch->OffHook(), kOk);
    EXPECT_EQ(codes(), Codes{RM_LOOP_CLOSED});
    VBool offHook = kVFalse;
    EXPECT_EQ(ch->GetHookState(offHook), kOk);
    EXPECT_TRUE(fromVBool(offHook));
    // Once the call is answered no further ring arrives, even after 20 s.
    clock.advance(20000);
    EXPECT_EQ(codes(), Codes{});
    EXPECT_EQ(ch->OnHook(), kOk);
    EXPECT_EQ(codes(), Codes{RM_LOOP_OPEN});
}

TEST_F(SimScenario, CallerWhoGivesUpLeavesAMissedCall) {
    attach();
    // With rings 2 the caller gives up after the second unanswered ring: ring 2 comes at 5000 ms,
    // the missed call with the number at 10000 ms, and nothing after that.
    ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QStringLiteral("555"), 2).ok);
    clock.advance(5000);
    EXPECT_EQ(codes(), (Codes{RM_RING, RM_CALLER_ID, RM_RING}));
    clock.advance(5000);
    std::vector<TRecorderMessage> missed = take(*ch);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].code(), RM_MISSED_CALL);
    EXPECT_EQ(missed[0].argText32(), QStringLiteral("555"));
    clock.advance(30000);
    EXPECT_EQ(codes(), Codes{});

    // Hanging up while it rings is a missed call at once.
    ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QString(), 0).ok);
    ASSERT_TRUE(rec.hangup(QStringLiteral("CH1")).ok);
    // With an empty caller no RM_CALLER_ID is queued, only the ring.
    EXPECT_EQ(codes(), (Codes{RM_RING, RM_MISSED_CALL}));
}

TEST_F(SimScenario, BusyToneRepeatsAfterTheCallerHangsUpUntilOnHook) {
    answeredCall();
    ASSERT_TRUE(rec.hangup(QStringLiteral("CH1")).ok);
    // Within one second of the hang-up three RM_BUSY are queued; after OnHook only RM_LOOP_OPEN
    // comes, so the busy tone has stopped.
    clock.advance(1000);
    EXPECT_EQ(codes(), (Codes{RM_BUSY, RM_BUSY, RM_BUSY}));
    EXPECT_EQ(ch->OnHook(), kOk);
    clock.advance(5000);
    EXPECT_EQ(codes(), Codes{RM_LOOP_OPEN});
    // No call is left by now, so hangup fails.
    EXPECT_FALSE(rec.hangup(QStringLiteral("CH1")).ok);
}

TEST_F(SimScenario, DialEchoesEachDigitThenAnswersByRule) {
    // Each response is listed with the time it needs: an answer after 3 s, two busy tones in 1 s,
    // and three ringbacks in 11 s with no answer.
    struct Case {
        DialResponse response;
        int64_t after;
        Codes expected;
    } cases[] = {
        {DialResponse::Answer, 3000, {RM_RINGBACK, RM_REMOTE_ANSWER}},
        {DialResponse::Busy, 1000, {RM_BUSY, RM_BUSY}},
        {DialResponse::NoAnswer, 11000, {RM_RINGBACK, RM_RINGBACK, RM_RINGBACK}},
    };
    attach();
    for (const Case& c : cases) {
        // Each case sets the rule for "12" again, and dialAnswer replaces it rather than adding a
        // second rule.
        ASSERT_TRUE(rec.dialAnswer(QStringLiteral("12"), c.response).ok);
        ASSERT_EQ(ch->OffHook(), kOk);
        take(*ch);
        // The echo is one RM_DTMF per digit of "123#" followed by RM_DIAL_DONE, with "1" sent as 1
        // and "#" as 11; 123 begins with 12, so the rule applies.
        ASSERT_EQ(ch->Dial(QStringLiteral("F10123#"), kDialAfterTone), kOk);
        std::vector<TRecorderMessage> echo = take(*ch);
        ASSERT_EQ(echo.size(), 5u);
        EXPECT_EQ(echo[0].code(), RM_DTMF);
        EXPECT_EQ(echo[0].arg(), 1);
        EXPECT_EQ(echo[3].arg(), 11);  // "#"
        EXPECT_EQ(echo[4].code(), RM_DIAL_DONE);
        clock.advance(c.after);
        EXPECT_EQ(codes(), c.expected) << static_cast<int>(c.response);
        // Going on hook ends each case's call, so the next OffHook starts a fresh one.
        ASSERT_EQ(ch->OnHook(), kOk);
        take(*ch);
    }
    // Other numbers keep the default: they answer.
    ASSERT_EQ(ch->OffHook(), kOk);
    // "7" matches no rule, so it is answered after 3 s, like the Answer case.
    ASSERT_EQ(ch->Dial(QStringLiteral("7"), kDialNow), kOk);
    take(*ch);
    clock.advance(3000);
    EXPECT_EQ(codes(), (Codes{RM_RINGBACK, RM_REMOTE_ANSWER}));
}

// A flash and a number call it with the caller on hold; a flash alone returns to the caller:
// the busy tone or the ringback of the number called ends, and the caller's keys reach the
// line again. Without a caller on hold, a flash alone leaves the line as it was.
TEST_F(SimScenario, AFlashAloneReturnsToTheHeldCaller) {
    // Both rules stay set for both rounds of the loop.
    ASSERT_TRUE(rec.dialAnswer(QStringLiteral("201"), DialResponse::Busy).ok);
    ASSERT_TRUE(rec.dialAnswer(QStringLiteral("202"), DialResponse::NoAnswer).ok);
    for (const char* number : {"201", "202"}) {
        SCOPED_TRACE(number);
        answeredCall();
        ASSERT_EQ(ch->Dial(QStringLiteral("F10") + QLatin1String(number), kDialNow), kOk);
        take(*ch);
        // Keys are refused while the number is being called, since the simulator takes them only
        // during an answered call.
        EXPECT_FALSE(rec.keys(QStringLiteral("CH1"), QStringLiteral("5")).ok);
        clock.advance(1000);
        const Codes tone = codes();
        ASSERT_FALSE(tone.empty());
        EXPECT_TRUE(tone.back() == RM_BUSY || tone.back() == RM_RINGBACK);
        // A flash alone posts only RM_DIAL_DONE, and 20 s of silence afterwards shows the busy
        // tone or ringback has ended.
        ASSERT_EQ(ch->Dial(QStringLiteral("F10"), kDialNow), kOk);
        EXPECT_EQ(codes(), Codes{RM_DIAL_DONE});
        clock.advance(20000);
        EXPECT_EQ(codes(), Codes{});
        EXPECT_TRUE(rec.keys(QStringLiteral("CH1"), QStringLiteral("5")).ok);
        EXPECT_EQ(codes(), Codes{RM_DTMF});
        // Disconnect is needed because the next round's attach connects CH1 again.
        ASSERT_EQ(ch->OnHook(), kOk);
        ASSERT_EQ(ch->Disconnect(), kOk);
    }
    // The caller hung up: the busy tone goes on after a flash.
    answeredCall();
    // hangup clears the held caller, so after the flash the busy tone goes on: two tones in the
    // next second.
    ASSERT_TRUE(rec.hangup(QStringLiteral("CH1")).ok);
    ASSERT_EQ(ch->Dial(QStringLiteral("F10"), kDialNow), kOk);
    take(*ch);
    clock.advance(1000);
    EXPECT_EQ(codes(), (Codes{RM_BUSY, RM_BUSY}));
}

TEST_F(SimScenario, DialRefusesBadStringsAndAnOnHookLine) {
    attach();
    // Dialling on hook fails before the string is looked at.
    EXPECT_EQ(ch->Dial(QStringLiteral("123"), kDialNow), kErrNotOffHook);
    ASSERT_EQ(ch->OffHook(), kOk);
    // All of these are refused, including the empty string and the lowercase "f10".
    for (const char* bad : {"", "12-3", "F1", "F", "12E", "f10"}) {
        EXPECT_EQ(ch->Dial(QString::fromLatin1(bad), kDialNow), kErrBadArgument) << bad;
    }
    // A dial mode of 3 is refused.
    EXPECT_EQ(ch->Dial(QStringLiteral("1"), 3), kErrBadArgument);
    // A flash alone dials nothing and reports only its completion.
    take(*ch);
    EXPECT_EQ(ch->Dial(QStringLiteral("F10"), kDialNow), kOk);
    EXPECT_EQ(codes(), Codes{RM_DIAL_DONE});
}

TEST_F(SimScenario, PlayedAudioDrainsAtTheFormatRate) {
    answeredCall();
    // 11025 + 8975 = 20000 bytes, a little under two seconds at 11025 bytes a second.
    const QByteArray first(11025, 'a');
    const QByteArray last(8975, 'b');
    ASSERT_EQ(ch->SendAudioData(first, kPieceFirst), kOk);

    // The way a prompt is played: refill when little is left, end at 100 bytes or less.
    int64_t elapsed = 0;
    bool allSent = false;
    std::vector<int32_t> lefts;
    // Plays the way a prompt does: refill once a report drops to 2000 bytes or less, and stop once
    // one reaches 100 or less, with 5 s as a guard against looping forever.
    while (elapsed < 5000) {
        clock.advance(100);
        elapsed += 100;
        for (const TRecorderMessage& m : take(*ch)) {
            ASSERT_EQ(m.code(), RM_PLAY_LEFT);
            lefts.push_back(m.arg());
            if (!allSent && m.arg() <= 2000) {
                ASSERT_EQ(ch->SendAudioData(last, kPieceLast), kOk);
                allSent = true;
            }
        }
        if (allSent && !lefts.empty() && lefts.back() <= 100) {
            break;
        }
    }
    // The first report comes after 100 ms: 11025 * 0.1 = 1102.5 bytes played, counted as 1102,
    // which leaves 9923.
    EXPECT_EQ(lefts.front(), 11025 - 1102);
    EXPECT_EQ(lefts.back(), 0);
    // 20000 bytes at 11025 bytes a second end after 1.81 s, reported at 1.9 s.
    EXPECT_EQ(elapsed, 1900);
    // After the end no more RM_PLAY_LEFT arrives.
    clock.advance(1000);
    EXPECT_EQ(codes(), Codes{});

    QByteArray played;
    ASSERT_TRUE(rec.played(QStringLiteral("CH1"), played));
    // Everything sent is recorded as played, in the order it was sent.
    EXPECT_EQ(played, first + last);
}

TEST_F(SimScenario, StopAudioDropsWhatWasNotPlayed) {
    answeredCall();
    ASSERT_EQ(ch->SendAudioData(QByteArray(11025, 'x'), kPieceOnly), kOk);
    clock.advance(500);
    ASSERT_EQ(ch->StopAudio(), kOk);
    take(*ch);
    clock.advance(2000);
    EXPECT_EQ(codes(), Codes{});
    QByteArray played;
    ASSERT_TRUE(rec.played(QStringLiteral("CH1"), played));
    // Half a second of an 11025-byte piece is 5512 bytes (5512.5 rounded down); StopAudio dropped
    // the rest, and no report followed.
    EXPECT_EQ(played.size(), 5512);
    // A piece kind of 4 is refused.
    EXPECT_EQ(ch->SendAudioData(QByteArray(10, 'x'), 4), kErrBadArgument);
}

TEST_F(SimScenario, KeysReachOnlyClientsThatDetectThem) {
    struct Case {
        bool detect;
        Codes expected;
    } cases[] = {{true, {RM_DTMF, RM_DTMF, RM_DTMF, RM_DTMF}}, {false, {}}};
    for (const Case& c : cases) {
        // Each case uses a fresh client; the assignment destroys the previous one, which went on
        // hook at the end of its round.
        ch = rec.createChannelClient();
        attach(kAttachShared, c.detect);
        ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QString(), 0).ok);
        ASSERT_EQ(ch->OffHook(), kOk);
        take(*ch);
        const SimResult r = rec.keys(QStringLiteral("CH1"), QStringLiteral("1*#D"));
        ASSERT_TRUE(r.ok);
        // The reply is ok either way; only its text says that detection is off.
        EXPECT_EQ(r.text.contains(QStringLiteral("detection is off")), !c.detect);
        std::vector<TRecorderMessage> got = take(*ch);
        Codes gotCodes;
        for (const auto& m : got) {
            gotCodes.push_back(m.code());
        }
        EXPECT_EQ(gotCodes, c.expected);
        if (c.detect) {
            // "1" arrives as 1, "*" as 10, "#" as 11 and "D" as 15.
            EXPECT_EQ(got[0].arg(), 1);
            EXPECT_EQ(got[1].arg(), 10);
            EXPECT_EQ(got[2].arg(), 11);
            EXPECT_EQ(got[3].arg(), 15);
        }
        ASSERT_EQ(ch->OnHook(), kOk);
    }
    // After OnHook there is no call, and "1x" fails on its key.
    EXPECT_FALSE(rec.keys(QStringLiteral("CH1"), QStringLiteral("1")).ok);  // no call
    EXPECT_FALSE(rec.keys(QStringLiteral("CH1"), QStringLiteral("1x")).ok);
}

TEST_F(SimScenario, HandsetOnTheLineClosesAndOpensTheLoop) {
    attach();
    VBool lifted = kVFalse;
    // Lifted while the line rings: a person answers, the loop closes.
    ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QString(), 0).ok);
    // The lifted handset answers the ringing line: RM_LOOP_CLOSED is queued and no more rings come
    // over 10 s.
    ASSERT_TRUE(rec.handset(QStringLiteral("CH1"), true).ok);
    EXPECT_EQ(codes(), (Codes{RM_RING, RM_LOOP_CLOSED}));
    EXPECT_EQ(ch->GetHandsetState(lifted), kOk);
    EXPECT_TRUE(fromVBool(lifted));
    clock.advance(10000);
    EXPECT_EQ(codes(), Codes{});
    ASSERT_TRUE(rec.handset(QStringLiteral("CH1"), false).ok);
    EXPECT_EQ(codes(), Codes{RM_LOOP_OPEN});

    // Lifted while the recorder holds the line: reported as such; the loop opens
    // only when both have let go.
    ASSERT_EQ(ch->OffHook(), kOk);
    ASSERT_TRUE(rec.handset(QStringLiteral("CH1"), true).ok);
    // OffHook queues RM_LOOP_CLOSED, and a lift after it comes as RM_HANDSET_LIFTED.
    EXPECT_EQ(codes(), (Codes{RM_LOOP_CLOSED, RM_HANDSET_LIFTED}));
    ASSERT_EQ(ch->OnHook(), kOk);
    EXPECT_EQ(codes(), Codes{});
    ASSERT_TRUE(rec.handset(QStringLiteral("CH1"), false).ok);
    EXPECT_EQ(codes(), Codes{RM_LOOP_OPEN});
}

TEST_F(SimScenario, LineOffEndsTheCallAndRefusesLineOperations) {
    answeredCall();
    // The answered call ends, and only RM_LINE_OFF is queued.
    ASSERT_TRUE(rec.line(QStringLiteral("CH1"), false).ok);
    EXPECT_EQ(codes(), Codes{RM_LINE_OFF});
    VBool connected = kVTrue;
    EXPECT_EQ(ch->GetLineState(connected), kOk);
    EXPECT_FALSE(fromVBool(connected));
    // With the line off, line operations answer kErrLineOff, and ring is refused too.
    EXPECT_EQ(ch->OffHook(), kErrLineOff);
    EXPECT_EQ(ch->SendAudioData(QByteArray(10, 'x'), kPieceOnly), kErrLineOff);
    EXPECT_FALSE(rec.ring(QStringLiteral("CH1"), QString(), 0).ok);
    ASSERT_TRUE(rec.line(QStringLiteral("CH1"), true).ok);
    EXPECT_EQ(codes(), Codes{RM_LINE_ON});
    EXPECT_EQ(ch->GetLineState(connected), kOk);
    EXPECT_TRUE(fromVBool(connected));
}

TEST_F(SimScenario, DeviceChangesReachTheClientQueue) {
    std::unique_ptr<IVelmorClient> client = rec.createClient();
    QString text;
    // A client must Connect before it can read the device list.
    EXPECT_EQ(client->GetDeviceList(text), kErrNotConnected);
    ASSERT_EQ(client->Connect(0, 0, 0), kOk);
    attach();
    auto nextCode = [&] {
        TRecorderMessage m;
        return client->PeekMessage(m) == kOk ? m.code() : 0;
    };

    // A device list change reaches the client queue as exactly one message.
    ASSERT_TRUE(rec.addDevice(QStringLiteral("Второй"), 2, kDeviceInUse).ok);
    EXPECT_EQ(nextCode(), RM_DEVICE_LIST_CHANGED);
    EXPECT_EQ(nextCode(), 0);
    ASSERT_EQ(client->GetDeviceList(text), kOk);
    // Devices are listed in the order they were added, separated by "|"; the new channels are CH5
    // and CH6 because the default config holds CH1 to CH4.
    EXPECT_EQ(text, QStringLiteral("Velmor Sim|Второй"));
    ASSERT_EQ(client->GetChannelList(QStringLiteral("Второй"), kHardNames, text), kOk);
    EXPECT_EQ(text, QStringLiteral("CH5|CH6"));
    ASSERT_EQ(client->GetChannelList(QStringLiteral("Velmor Sim"), kDisplayNames, text), kOk);
    EXPECT_EQ(text, QStringLiteral("Линия 1|Линия 2|Линия 3|Линия 4"));
    EXPECT_EQ(client->GetChannelList(QStringLiteral("нет"), kHardNames, text), kErrNoDevice);

    // The rename reaches the client with both the old and the new name, and reaches the channel as
    // well.
    ASSERT_TRUE(rec.renameChannel(QStringLiteral("CH1"), QStringLiteral("Приёмная")).ok);
    TRecorderMessage renamed;
    ASSERT_EQ(client->PeekMessage(renamed), kOk);
    EXPECT_EQ(renamed.code(), RM_CHANNEL_RENAMED);
    EXPECT_EQ(renamed.argText36(), QStringLiteral("Линия 1"));
    EXPECT_EQ(renamed.text36At52(), QStringLiteral("Приёмная"));
    EXPECT_EQ(codes(), Codes{RM_CHANNEL_RENAMED});

    // A device taken out of use cuts its channels off.
    ASSERT_TRUE(rec.setDeviceFlags(QStringLiteral("Velmor Sim"), 0).ok);
    // Taking the default device out of use sends RM_DEVICE_EVENTS to the client and RM_LINE_OFF to
    // the attached channel. That channel is detached and cannot attach again while the device is
    // inactive.
    EXPECT_EQ(nextCode(), RM_DEVICE_EVENTS);
    int32_t flags = -1;
    ASSERT_EQ(client->GetDeviceFlags(QStringLiteral("Velmor Sim"), flags), kOk);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(codes(), Codes{RM_LINE_OFF});
    VBool attached = kVTrue;
    EXPECT_EQ(ch->IsConnected(attached), kOk);
    EXPECT_FALSE(fromVBool(attached));
    EXPECT_EQ(ch->Connect(QStringLiteral("CH1"), kAttachShared, 0, 0), kErrDeviceInactive);

    // The removed device's channels are gone, so CH5 is unknown.
    ASSERT_TRUE(rec.removeDevice(QStringLiteral("Второй")).ok);
    EXPECT_EQ(nextCode(), RM_DEVICE_LIST_CHANGED);
    EXPECT_EQ(ch->Connect(QStringLiteral("CH5"), kAttachShared, 0, 0), kErrNoChannel);
}

TEST_F(SimScenario, ExclusiveAttachRefusesASecondClient) {
    struct Case {
        int32_t first;
        int32_t second;
        int32_t expected;
    } cases[] = {
        {kAttachExclusive, kAttachShared, kErrChannelLocked},
        {kAttachExclusive, kAttachExclusive, kErrChannelLocked},
        {kAttachShared, kAttachExclusive, kErrChannelLocked},
        {kAttachShared, kAttachShared, kOk},
    };
    for (const Case& c : cases) {
        auto a = rec.createChannelClient();
        auto b = rec.createChannelClient();
        // Any exclusive attachment, first or second, makes the second attach fail; only two shared
        // attachments can coexist.
        ASSERT_EQ(a->Connect(QStringLiteral("CH2"), c.first, 0, 0), kOk);
        EXPECT_EQ(b->Connect(QStringLiteral("CH2"), c.second, 0, 0), c.expected)
            << c.first << " then " << c.second;
        // Once the first lets go the channel is free again.
        ASSERT_EQ(a->Disconnect(), kOk);
        // b is destroyed too, so in the shared case its attachment ends before d tries an
        // exclusive one.
        b.reset();
        auto d = rec.createChannelClient();
        EXPECT_EQ(d->Connect(QStringLiteral("CH2"), kAttachExclusive, 0, 0), kOk);
    }
    // CH9 is not in the default config, and an attach mode of 2 is refused.
    EXPECT_EQ(ch->Connect(QStringLiteral("CH9"), kAttachShared, 0, 0), kErrNoChannel);
    EXPECT_EQ(ch->Connect(QStringLiteral("CH1"), 2, 0, 0), kErrBadArgument);
}

TEST_F(SimScenario, RecordingDeliversTheSourceInChunksAtTheRecordRate) {
    answeredCall();
    QByteArray source;
    // 1000 bytes cycling from 0 to 127, so the source can be told apart from the zero bytes after
    // it.
    for (int i = 0; i < 1000; ++i) {
        source.append(static_cast<char>(i & 0x7F));
    }
    ASSERT_TRUE(rec.recordSource(QStringLiteral("CH1"), source).ok);
    WaveFormatEx f;
    ASSERT_EQ(ch->GetRecordFormat(f), kOk);
    // Recording is 16-bit mono at 11025 Hz, which is 22050 bytes a second.
    EXPECT_EQ(f, WaveFormatEx::pcmMono(11025, 16));
    ASSERT_EQ(ch->SetRecordData(kVTrue), kOk);
    clock.advance(1000);
    QByteArray got;
    for (const TRecorderMessage& m : take(*ch)) {
        ASSERT_EQ(m.code(), RM_RECORD_DATA);
        got += m.recordData();
    }
    // One second of 16-bit samples, in whole chunks; silence after the source.
    EXPECT_LE(got.size(), 22050);
    EXPECT_GT(got.size(), 22050 - 2 * TRecorderMessage::kMaxRecordData);
    EXPECT_EQ(got.left(1000), source);
    EXPECT_EQ(got.mid(1000).count('\0'), got.size() - 1000);
    // Once record data is off, no more chunks arrive.
    ASSERT_EQ(ch->SetRecordData(kVFalse), kOk);
    clock.advance(1000);
    EXPECT_EQ(codes(), Codes{});
}

TEST_F(SimScenario, JournalShowsWhatTheChannelWasToldAndPollsLeaveNoTrace) {
    auto poll = rec.createChannelClient();
    // A shared attach that only reads the line state and detaches leaves no journal lines: the
    // list below starts with the exclusive attach.
    ASSERT_EQ(poll->Connect(QStringLiteral("CH1"), kAttachShared, 0, 0), kOk);
    VBool v;
    ASSERT_EQ(poll->GetLineState(v), kOk);
    ASSERT_EQ(poll->Disconnect(), kOk);

    attach(kAttachExclusive);
    ASSERT_EQ(ch->OffHook(), kOk);
    ASSERT_EQ(ch->Dial(QStringLiteral("F1042"), kDialAfterTone), kOk);
    ASSERT_EQ(ch->SendAudioData(QByteArray(300, 'x'), kPieceFirst), kOk);
    ASSERT_EQ(ch->StopAudio(), kOk);
    ASSERT_EQ(ch->OnHook(), kOk);
    ASSERT_EQ(ch->Disconnect(), kOk);
    QStringList lines;
    ASSERT_TRUE(rec.journal(QStringLiteral("CH1"), lines));
    // kDialAfterTone shows in the journal as mode 2.
    EXPECT_EQ(lines, (QStringList{"attach exclusive", "output on", "dtmf-detect on", "off-hook",
                                  "dial F1042 mode 2", "audio 300 first", "stop-audio", "on-hook",
                                  "detach"}));
    EXPECT_FALSE(rec.journal(QStringLiteral("CH9"), lines));
}

TEST_F(SimScenario, LostLinkAndFailingOperationsAreReturnedAsCodes) {
    std::unique_ptr<IVelmorClient> client = rec.createClient();
    ASSERT_EQ(client->Connect(0, 0, 0), kOk);
    answeredCall();
    // Both the channel client and the plain client get RM_LINK_LOST and read as disconnected;
    // after that the channel client's calls answer kErrNotConnected.
    rec.dropLink();
    EXPECT_EQ(codes(), Codes{RM_LINK_LOST});
    TRecorderMessage m;
    ASSERT_EQ(client->PeekMessage(m), kOk);
    EXPECT_EQ(m.code(), RM_LINK_LOST);
    VBool connected = kVTrue;
    EXPECT_EQ(client->IsConnected(connected), kOk);
    EXPECT_FALSE(fromVBool(connected));
    EXPECT_EQ(ch->IsConnected(connected), kOk);
    EXPECT_FALSE(fromVBool(connected));
    EXPECT_EQ(ch->OffHook(), kErrNotConnected);
    EXPECT_EQ(ch->Disconnect(), kErrNotConnected);
    // The recorder still exists, so reconnecting works here, unlike after its destruction in the
    // lifetime test.
    EXPECT_EQ(client->Connect(0, 0, 0), kOk);  // the link can be made again

    attach();
    // The failure holds until it is set back to 0.
    rec.setFailure(QStringLiteral("IVelmorChannelClient.OffHook"), kErrBadArgument);
    EXPECT_EQ(ch->OffHook(), kErrBadArgument);
    rec.setFailure(QStringLiteral("IVelmorChannelClient.OffHook"), 0);
    EXPECT_EQ(ch->OffHook(), kOk);

    rec.setCreationFails(true);
    // rec dies with the fixture, so the backend is uninstalled again at the end.
    velmor::installBackend(&rec);
    // CoVelmorChannelClient goes through the installed backend, so it fails while creation is set
    // to fail.
    EXPECT_EQ(CoVelmorChannelClient(), nullptr);
    rec.setCreationFails(false);
    EXPECT_NE(CoVelmorClient(), nullptr);
    velmor::installBackend(nullptr);
}

TEST(SimLifetime, ClientsOutlivingTheRecorderGetCodesNotCrashes) {
    ManualClock clock;
    std::unique_ptr<IVelmorClient> client;
    std::unique_ptr<IVelmorChannelClient> ch;
    {
        // rec is destroyed at the end of this block while client and ch live on; its destructor
        // drops the link and marks the core gone.
        SimulatedRecorder rec(SimConfig::defaults(), clock);
        client = rec.createClient();
        ch = rec.createChannelClient();
        ASSERT_EQ(client->Connect(0, 0, 0), kOk);
        ASSERT_EQ(ch->Connect(QStringLiteral("CH1"), kAttachShared, 0, 0), kOk);
    }
    TRecorderMessage m;
    // The lost link is still delivered to both clients after the recorder is gone.
    ASSERT_EQ(ch->PeekMessage(m), kOk);
    EXPECT_EQ(m.code(), RM_LINK_LOST);
    EXPECT_EQ(ch->OffHook(), kErrNotConnected);
    EXPECT_EQ(ch->WaitForMessage(0), kNoMessage);
    ASSERT_EQ(client->PeekMessage(m), kOk);
    EXPECT_EQ(m.code(), RM_LINK_LOST);
    QString text;
    EXPECT_EQ(client->GetDeviceList(text), kErrNotConnected);
    // With the recorder gone, Connect answers kErrLinkLost, whereas after a plain dropLink it
    // succeeded.
    EXPECT_EQ(client->Connect(0, 0, 0), kErrLinkLost);
    EXPECT_EQ(ch->Connect(QStringLiteral("CH1"), kAttachShared, 0, 0), kErrLinkLost);
}

TEST_F(SimScenario, SetOutputOnADeviceWithoutOutputSwitch) {
    // The added device's single channel is CH5; kNoOutputSwitch makes SetOutput answer
    // kSetOutputUnsupported, which setOutputResult turns into kOk.
    ASSERT_TRUE(rec.addDevice(QStringLiteral("Старый"), 1, kDeviceInUse | kNoOutputSwitch).ok);
    ASSERT_EQ(ch->Connect(QStringLiteral("CH5"), kAttachShared, 0, 0), kOk);
    EXPECT_EQ(ch->SetOutput(kVTrue), kSetOutputUnsupported);
    EXPECT_EQ(setOutputResult(ch->SetOutput(kVTrue)), kOk);
}

TEST_F(SimScenario, WaitForMessageBlocksUntilTheClockBringsOne) {
    attach();
    ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QString(), 0).ok);
    take(*ch);
    // With an empty queue, a zero time-out returns kNoMessage at once.
    EXPECT_EQ(ch->WaitForMessage(0), kNoMessage);

    // Ring 2 comes 5 s after ring 1; a waiter with 10 s wakes for it.
    auto waiter = std::async(std::launch::async, [&] { return ch->WaitForMessage(10000); });
    // 100 ms of real time shows the waiter still blocked; only the manual clock can bring ring 2.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    clock.advance(5000);
    EXPECT_EQ(waiter.get(), kOk);
    EXPECT_EQ(codes(), Codes{RM_RING});

    // A control change wakes a waiter at once; time-out without messages.
    ASSERT_TRUE(rec.hangup(QStringLiteral("CH1")).ok);
    // The missed call posted by hangup is already queued, so this waiter returns before its 1000
    // ms pass.
    waiter = std::async(std::launch::async, [&] { return ch->WaitForMessage(1000); });
    EXPECT_EQ(waiter.get(), kOk);
    take(*ch);
    waiter = std::async(std::launch::async, [&] { return ch->WaitForMessage(1000); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // On a loaded machine the waiter may begin only after a move of the clock: the clock
    // goes on until its own second has passed.
    for (int i = 0;
         i < 100 && waiter.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
         ++i) {
        // Advances at most 100 times, waiting up to 50 ms of real time after each move for the
        // waiter to finish.
        clock.advance(1000);
        waiter.wait_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(waiter.get(), kNoMessage);
}

// A wait without a time-out ends on a message for its own channel, or when it is
// cancelled; a call on another channel leaves it asleep. Cancelled once, no wait blocks.
TEST_F(SimScenario, WaitWithoutATimeOutEndsOnItsOwnMessageOrACancel) {
    attach();
    auto other = rec.createChannelClient();
    ASSERT_EQ(other->Connect(QStringLiteral("CH2"), kAttachShared, 0, 0), kOk);
    auto waiter = std::async(std::launch::async, [&] { return ch->WaitForMessage(kWaitForever); });
    // A ring on CH2, and 60 s of its rings, do not wake the waiter on CH1; the ring on CH1 does.
    ASSERT_TRUE(rec.ring(QStringLiteral("CH2"), QString(), 0).ok);
    clock.advance(60000);
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_TRUE(rec.ring(QStringLiteral("CH1"), QString(), 0).ok);
    EXPECT_EQ(waiter.get(), kOk);
    take(*ch);

    waiter = std::async(std::launch::async, [&] { return ch->WaitForMessage(kWaitForever); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // CancelWait from another thread ends the blocked wait with kNoMessage, and the next wait
    // returns kNoMessage at once as well.
    std::thread([&] { ch->CancelWait(); }).join();
    EXPECT_EQ(waiter.get(), kNoMessage);
    EXPECT_EQ(ch->WaitForMessage(kWaitForever), kNoMessage);
    clock.advance(5000);  // ring 2 still reaches the queue
    // With a message queued, the wait returns kOk despite the earlier cancel.
    EXPECT_EQ(ch->WaitForMessage(kWaitForever), kOk);
}

TEST(SimConfigTest, DefaultsAndParsing) {
    const SimConfig d = SimConfig::defaults();
    // The defaults are one device with four channels, in use.
    ASSERT_EQ(d.devices.size(), 1);
    EXPECT_EQ(d.devices[0].channels.size(), 4);
    EXPECT_EQ(d.devices[0].flags, kDeviceInUse);

    SimConfig c;
    QString error;
    ASSERT_TRUE(SimConfig::parse(R"({"devices":[{"name":"A","flags":2,"channels":[
        {"hard":"L1","display":"Один"},{"hard":"L2"}]}]})",
                                 c, error))
        << error.toStdString();
    // A channel without "display" takes its hard name as its display name.
    EXPECT_EQ(c.devices[0].channels[1].displayName, QStringLiteral("L2"));

    // Refused: a top-level array, an empty device name, a name containing "|", two channels with
    // the same hard name, and a 37-character hard name.
    for (const char* bad : {
             "[]",
             "{\"devices\":[{\"name\":\"\"}]}",
             "{\"devices\":[{\"name\":\"A|B\"}]}",
             "{\"devices\":[{\"name\":\"A\",\"channels\":[{\"hard\":\"X\"},{\"hard\":\"X\"}]}]}",
             "{\"devices\":[{\"name\":\"A\",\"channels\":[{\"hard\":"
             "\"0123456789012345678901234567890123456\"}]}]}",
         }) {
        EXPECT_FALSE(SimConfig::parse(bad, c, error)) << bad;
    }
}

}  // namespace
