#include "server_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fake_server_test_util.h"
#include "time/clock.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {

int argc = 1;
char arg0[] = "console_link_test";
char* argv[] = {arg0, nullptr};

// The sockets of the fixtures need the application before they are made.
const bool appMade = [] {
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    return true;
}();

QByteArray reply(int32_t code, qsizetype size = packet::kFixedSize) {
    QByteArray m = packet::make(code, packet::kKindRequest, size);
    m[size - 1] = 'e';
    return m;
}

// Runs the event loop for `ms` of real time.
void spin(int ms) {
    QEventLoop l;
    QTimer::singleShot(ms, &l, &QEventLoop::quit);
    l.exec();
}

// Runs `f` from the event loop after `ms` of real time (server side work between writes).
void later(int ms, std::function<void()> f) {
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(f));
}

struct LinkTest : ::testing::Test {
    ManualClock clock;
    FakeServer server;
    ServerLink link;
    std::vector<int32_t> notices;
    std::vector<bool> noticeDuringWait;
    bool inWait = false;

    void SetUp() override {
        Clock::install(&clock);
        QObject::connect(&link, &ServerLink::noticeReceived, [this](const QByteArray& n) {
            notices.push_back(packet::code(n));
            noticeDuringWait.push_back(inWait);
        });
        ASSERT_TRUE(link.open("127.0.0.1", server.port(), 1000));
    }
    void TearDown() override { Clock::install(nullptr); }

    QByteArray ask(const QByteArray& req, int64_t limit = 10000) {
        inWait = true;
        QByteArray r = link.sendAndWait(req, limit);
        inWait = false;
        return r;
    }
    // Lets queued notices be delivered.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(LinkTest, ReplyInPiecesCompletesWithItsLastByte) {
    const QByteArray big = reply(successCode(rqSendUserList), 200000);
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        peer.write(big.left(3));
        peer.flush();
        later(20, [&] {
            server.peer()->write(big.mid(3, 100000));
            server.peer()->flush();
        });
        later(40, [&] { server.peer()->write(big.mid(100003)); });
    };
    const QByteArray r = ask(packet::make(rqSendUserList));
    EXPECT_EQ(r, big);
    EXPECT_TRUE(link.replyReady());
}

TEST_F(LinkTest, LongRequestLeavesWhole) {
    const QByteArray req = packet::make(rqSaveAudioFile, packet::kKindRequest, 3000000);
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        peer.write(reply(successCode(rqSaveAudioFile)));
    };
    EXPECT_EQ(packet::code(ask(req)), successCode(rqSaveAudioFile));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0], req);
}

TEST_F(LinkTest, NoticeDuringAWaitIsHandledAfterItAndDoesNotEndIt) {
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        peer.write(packet::makeError(ntfChannelsChanged));
        peer.flush();
        later(30, [&] { server.peer()->write(reply(successCode(rqSendServerVer))); });
    };
    const QByteArray r = ask(packet::make(rqSendServerVer));
    EXPECT_EQ(packet::code(r), successCode(rqSendServerVer));
    EXPECT_TRUE(notices.empty()) << "not handed on inside the wait";
    settle();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], ntfChannelsChanged);
    EXPECT_FALSE(noticeDuringWait[0]);
}

TEST_F(LinkTest, ReplyJoinedWithNoticesInOneRead) {
    // Notice, reply and notice arrive together; the reply ends the wait, both
    // notices follow in order.
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        peer.write(packet::makeError(ntfRightsChanged) + reply(successCode(rqSendRoleList), 300) +
                   packet::makeError(ntfChannelsChanged));
    };
    const QByteArray r = ask(packet::make(rqSendRoleList));
    EXPECT_EQ(r, reply(successCode(rqSendRoleList), 300));
    settle();
    EXPECT_EQ(notices, (std::vector<int32_t>{ntfRightsChanged, ntfChannelsChanged}));
}

TEST_F(LinkTest, ServerStoppingEndsTheWait) {
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        peer.write(packet::makeError(ntfServerStopped));
    };
    const QByteArray r = ask(packet::make(rqSendServerVer));
    EXPECT_EQ(packet::kind(r), 0);
    EXPECT_EQ(packet::code(r), ntfServerStopped);
    settle();
    EXPECT_TRUE(notices.empty()) << "it was the reply, not also a notice";
}

TEST_F(LinkTest, ServerStoppingOutsideAWaitIsANotice) {
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        peer.write(reply(successCode(rqSendServerVer)));
        later(10, [&] { server.peer()->write(packet::makeError(ntfServerStopped)); });
    };
    ask(packet::make(rqSendServerVer));
    for (int i = 0; i < 50 && notices.empty(); ++i) {
        spin(20);
    }
    EXPECT_EQ(notices, std::vector<int32_t>{ntfServerStopped});
}

TEST_F(LinkTest, TimeOutOnlyAfterMoreThanTheLimitAndLateReplyIsNotTakenForTheNext) {
    QByteArray first;
    bool waitingAtLimit = false;
    server.onRequest = [&](const QByteArray& req, QTcpSocket& peer) {
        if (packet::code(req) == rqSendRoleList) {
            first = req;  // answered late, below
            later(10, [&] { clock.advance(10000); });
            later(60, [&] {
                waitingAtLimit = true;  // still inside the wait at exactly the limit
                clock.advance(1);
            });
            return;
        }
        peer.write(reply(successCode(rqSendRoleList)));  // the late reply to the first
        peer.write(reply(successCode(rqSendServerVer)));
    };
    const QByteArray r = ask(packet::make(rqSendRoleList));
    EXPECT_TRUE(waitingAtLimit);
    EXPECT_EQ(r.size(), 277);
    EXPECT_EQ(packet::kind(r), 0);
    EXPECT_EQ(packet::code(r), errTimeout);
    EXPECT_FALSE(link.replyReady()) << "the link stays busy after a time-out";
    const QByteArray second = ask(packet::make(rqSendServerVer));
    EXPECT_EQ(packet::code(second), successCode(rqSendServerVer));
    EXPECT_TRUE(link.replyReady());
}

TEST_F(LinkTest, AReplyThatKeepsArrivingDoesNotTimeOutButOneThatStallsDoes) {
    // The server's next step runs only once the link has read what came before,
    // so that a busy machine cannot reorder reads and clock moves.
    std::vector<std::function<void()>> steps;
    uint64_t seen = 0;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (!steps.empty() && link.readsSeen() != seen) {
            seen = link.readsSeen();
            const auto step = steps.front();
            steps.erase(steps.begin());
            step();
        }
    });
    stepper.start(5);
    int64_t stalledAt = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { clock.advance(250); });

    // Four pieces 8 s apart: 24 s in all, never more than the 10 s limit without bytes.
    const QByteArray big = reply(successCode(rqSendEventLog), 120000);
    server.onRequest = [&](const QByteArray& req, QTcpSocket& peer) {
        seen = link.readsSeen();
        if (packet::code(req) == rqSendEventLog) {
            peer.write(big.left(30000));
            for (int i = 1; i <= 3; ++i) {
                steps.push_back([&, i] {
                    clock.advance(8000);
                    server.peer()->write(big.mid(30000 * i, 30000));
                });
            }
            return;
        }
        // A reply that stops half-way: once its bytes are read the clock runs on, a little at
        // a time, until the wait gives up (the wait may take its new start after any tick).
        peer.write(reply(successCode(rqSendUserList), 1000).left(500));
        steps.push_back([&] {
            stalledAt = clock.elapsedMs();
            ticker.start(5);
        });
    };
    const QByteArray r = ask(packet::make(rqSendEventLog));
    EXPECT_EQ(r, big);
    const QByteArray stalled = ask(packet::make(rqSendUserList));
    ticker.stop();
    EXPECT_EQ(packet::code(stalled), errTimeout);
    EXPECT_GT(clock.elapsedMs() - stalledAt, 10000) << "not before the limit after its last byte";
}

TEST_F(LinkTest, LengthThatLiesDropsTheConnectionAndEndsTheWaitAsALostLink) {
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        QByteArray bad = reply(successCode(rqSendServerVer));
        wire::putI32(bad, 0, 5);
        peer.write(bad);
    };
    const QByteArray r = ask(packet::make(rqSendServerVer));  // the clock stands still
    EXPECT_EQ(packet::kind(r), 0);
    EXPECT_EQ(packet::code(r), ntfServerStopped);
    EXPECT_FALSE(link.isConnected());
    EXPECT_TRUE(link.replyReady());
}

// The service's end of the connection closes (it died): whatever waits ends at once with
// the code of a lost link; with nothing waiting the loss comes as the notice -39, once.
TEST_F(LinkTest, AClosedConnectionIsSeenAtOnce) {
    // Closed under a wait, also under one nested in it; the manual clock moves only if the
    // waits are still there seconds later, and then past every time-out.
    QTimer lateClock;
    QObject::connect(&lateClock, &QTimer::timeout, [&] { clock.advance(60000); });
    lateClock.start(3000);
    std::vector<int32_t> codes;
    server.onRequest = [&](const QByteArray& req, QTcpSocket& peer) {
        if (packet::code(req) == rqSendRoleList) {
            later(0, [&] { codes.push_back(packet::code(ask(packet::make(rqSendServerVer)))); });
        } else {
            peer.abort();
        }
    };
    codes.push_back(packet::code(ask(packet::make(rqSendRoleList))));
    EXPECT_EQ(codes, (std::vector<int32_t>{ntfServerStopped, ntfServerStopped}));
    EXPECT_TRUE(link.replyReady());
    settle();
    EXPECT_TRUE(notices.empty()) << "the waits said it";
    // A request on the lost link is not sent and ends at once.
    EXPECT_EQ(packet::code(ask(packet::make(rqSendServerVer))), ntfServerStopped);

    // Closed while nothing waits: one notice, even after the service's own stop notice.
    for (const bool stopNoticeFirst : {false, true}) {
        SCOPED_TRACE(stopNoticeFirst);
        notices.clear();
        ASSERT_TRUE(link.open("127.0.0.1", server.port(), 1000));
        const auto accepted = [&] {
            return server.peer() && server.peer()->state() == QAbstractSocket::ConnectedState;
        };
        for (int i = 0; i < 100 && !accepted(); ++i) {
            spin(5);
        }
        ASSERT_TRUE(accepted());
        if (stopNoticeFirst) {
            server.peer()->write(packet::makeError(ntfServerStopped));
            server.peer()->flush();
        }
        server.peer()->disconnectFromHost();
        for (int i = 0; i < 100 && notices.empty(); ++i) {
            spin(5);
        }
        settle();
        EXPECT_EQ(notices, std::vector<int32_t>{ntfServerStopped});
        EXPECT_FALSE(link.isConnected());
    }

    // A connection closed here is no loss.
    notices.clear();
    ASSERT_TRUE(link.open("127.0.0.1", server.port(), 1000));
    link.close();
    spin(20);
    settle();
    EXPECT_TRUE(notices.empty());
}

TEST_F(LinkTest, TestConnection) {
    EXPECT_TRUE(ServerLink::testConnection("127.0.0.1", server.port(), 1000));
    const uint16_t port = server.port();
    server.stopListening();
    EXPECT_FALSE(ServerLink::testConnection("127.0.0.1", port, 1000));
}

// A loopback port whose accept queue is full, so that a further connect gets no
// answer at all (its SYN is dropped) until it gives up.
struct SilentPort {
    int listener = -1;
    int filler = -1;
    uint16_t port = 0;
    SilentPort() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~SilentPort() {
        ::close(filler);
        ::close(listener);
    }
};

TEST(LinkConnect, ConnectingGivesUpAfterItsLimit) {
    ManualClock clock;
    Clock::install(&clock);
    SilentPort silent;
    QTcpSocket probe;  // the port really is silent: a second connect stays pending
    probe.connectToHost("127.0.0.1", silent.port);
    spin(100);
    if (probe.state() != QAbstractSocket::ConnectingState) {
        Clock::install(nullptr);
        GTEST_SKIP() << "this kernel answers a full accept queue";
    }
    probe.abort();
    bool gaveUp = false;
    QTimer::singleShot(50, [&] { clock.advance(3000); });
    QTimer::singleShot(100, [&] {
        gaveUp = true;
        clock.advance(1);
    });
    ServerLink link;
    EXPECT_FALSE(link.open("127.0.0.1", silent.port, 3000));
    EXPECT_TRUE(gaveUp) << "it waited for the time-out, not an error";
    EXPECT_FALSE(link.isConnected());
    Clock::install(nullptr);
}

}  // namespace
