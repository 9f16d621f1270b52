// The channel page's requests against a scripted service: what each one carries,
// and a stop whose reply comes after the reply time-out is still taken.

#include "channel_requests.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "plan_requests.h"
#include "session_rig_test_util.h"
#include "text/fixed_text.h"
#include "time/clock.h"
#include "wire/codes.h"

namespace {

// Evaluated during static initialisation, before any test in this file runs.
const bool appMade = ensureCoreApplication();

struct ChannelRequestsTest : ::testing::Test {
    ManualClock clock;
    SessionRig rig;
    FakeServer& server = rig.server;
    ScriptedUi& ui = rig.ui;
    ConsoleSession* session = &rig.session;

    // The manual clock is installed before the rig opens, so the session measures its waits
    // against it. TearDown removes it so that later tests do not see this fixture's clock.
    void SetUp() override {
        Clock::install(&clock);
        ui.recordStatus = false;
        // Every request succeeds at once unless a test says otherwise.
        server.onRequest = [](const QByteArray& r, QTcpSocket& peer) {
            // Replies with a bare success packet for whatever request code arrived.
            peer.write(packet::make(successCode(packet::code(r))));
        };
        ASSERT_TRUE(rig.open());
    }
    void TearDown() override { Clock::install(nullptr); }
};

TEST_F(ChannelRequestsTest, EachRequestCarriesItsFields) {
    TChannelRec ch;
    ch.code = 4;
    ch.devicename = QStringLiteral("Плата 'Б'");
    ch.channelhardname = QStringLiteral("CH2");
    ch.channelusername = QStringLiteral("Приёмная");
    ch.programcode = 9;
    TPlanRec plan;
    plan.ID = 21;
    plan.ChannelID = 4;
    plan.PrgID = 9;
    plan.Days = 0x1F;

    EXPECT_TRUE(StartChannelProgram(*session, ch));
    EXPECT_TRUE(StopChannelProgram(*session, ch));
    EXPECT_TRUE(SetChannelProgram(*session, ch, -1));
    EXPECT_TRUE(AddPlanTask(*session, plan));
    EXPECT_TRUE(EditPlanTask(*session, plan));
    EXPECT_TRUE(DeletePlanTask(*session, 21));
    // Exactly six requests reached the service, in call order. Each is of the fixed size, and each
    // has a length field that matches that size.
    ASSERT_EQ(server.requests.size(), 6u);
    for (const QByteArray& r : server.requests) {
        EXPECT_EQ(r.size(), packet::kFixedSize);
        EXPECT_EQ(packet::len(r), packet::kFixedSize);
        EXPECT_EQ(packet::kind(r), packet::kKindRequest);
    }
    const std::vector<int32_t> codes = {rqStartThread, rqStopThread, rqSetChannelPrg,
                                        rqAddPlan,     rqEditPlan,   rqDeletePlan};
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(packet::code(server.requests[i]), codes[i]) << i;
    }
    // Only the three channel requests carry the device name at 30 (65 bytes) and the hard name at
    // 95 (37 bytes). The plan requests put a plan record or an ID at 26 instead.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fixedtext::read(server.requests[i], 30, 65), QStringLiteral("Плата 'Б'"));
        EXPECT_EQ(fixedtext::read(server.requests[i], 95, 37), QStringLiteral("CH2"));
    }
    // The -1 passed to SetChannelProgram appears at 169 of request 11.
    EXPECT_EQ(wire::getI32(server.requests[2], 169), -1);
    EXPECT_EQ(readPlanRec(server.requests[3], 26), plan);
    EXPECT_EQ(readPlanRec(server.requests[4], 26), plan);
    EXPECT_EQ(wire::getI32(server.requests[5], 26), 21);
    // None of the six successful requests raised a box or any other event. Status recording was
    // switched off in SetUp.
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join('|').toStdString();
}

TEST_F(ChannelRequestsTest, AStopWaitsForTheProgramToEndBeyondTheReplyTimeOut) {
    TChannelRec ch;
    ch.channelhardname = QStringLiteral("CH1");
    // The program ends half a minute after the stop was asked for.
    server.onRequest = [this](const QByteArray&, QTcpSocket& peer) {
        // The reply is written from a timer, so the session is already waiting for it. The clock
        // jumps 30000 ms, which is still under kStopWaitMs, so the stop is taken as answered.
        QTimer::singleShot(20, [this, &peer] {
            clock.advance(30000);
            peer.write(packet::make(successCode(rqStopThread)));
        });
    };
    EXPECT_TRUE(StopChannelProgram(*session, ch));
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join('|').toStdString();

    // A program that never ends is given up on, as any unanswered request.
    server.onRequest = [this](const QByteArray&, QTcpSocket&) {
        // No reply is ever written. The clock passes kStopWaitMs by one millisecond, so the stop
        // fails and the session shows its time-out box.
        QTimer::singleShot(20, [this] { clock.advance(channelrequests::kStopWaitMs + 1); });
    };
    EXPECT_FALSE(StopChannelProgram(*session, ch));
    EXPECT_EQ(ui.events.value(0), QStringLiteral("box 16: Вышло время ожидания ответа сервера."));
}

TEST_F(ChannelRequestsTest, ListsAreReadInTheServicesOrder) {
    TChannelRec a;
    a.channelhardname = QStringLiteral("CH1");
    a.LineState = 2;
    TChannelRec b;
    b.channelhardname = QStringLiteral("CH2");
    TPlanRec p;
    p.ID = 3;
    p.PrgName = QStringLiteral("Дневной режим");
    // Builds a list reply with the count at 26 and the records from 30, each record of its fixed
    // size. The channel list carries two records and any other list carries one plan.
    server.onRequest = [&](const QByteArray& r, QTcpSocket& peer) {
        const bool channels = packet::code(r) == rqSendChannelList;
        const qsizetype size = channels ? channelrec::kSize : planrec::kSize;
        const int n = channels ? 2 : 1;
        QByteArray m = packet::make(successCode(packet::code(r)), packet::kKindRequest,
                                    packet::listLength(n, size));
        wire::putI32(m, 26, n);
        if (channels) {
            writeChannelRec(m, 30, a);
            writeChannelRec(m, 30 + size, b);
        } else {
            writePlanRec(m, 30, p);
        }
        peer.write(m);
    };
    // The channels come back in the order the reply holds them.
    EXPECT_EQ(RequestChannelList(*session), (std::vector<TChannelRec>{a, b}));
    EXPECT_EQ(RequestChannelPlan(*session, QStringLiteral("CH2")), std::vector<TPlanRec>{p});
    // The plan request names its channel by the hard name at 95, as the channel requests do.
    EXPECT_EQ(fixedtext::read(server.requests.back(), 95, 37), QStringLiteral("CH2"));
}

}  // namespace
