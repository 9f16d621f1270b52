#include "protocol/connection_guard.h"

#include <gtest/gtest.h>

#include <set>

#include "protocol/peer_key.h"

namespace {

ConsoleLimits smallLimits() {
    ConsoleLimits l;
    l.unfinishedBudget = 1000;
    l.unfinishedShare = 100;
    l.maxConnections = 6;
    l.maxBeforeLogin = 4;
    l.maxBeforeLoginPerAddress = 2;
    l.requestsPerSecondBeforeLogin = 3;
    l.loginMs = 30;
    l.messageMs = 60;
    l.messageBytesPerSecond = 100;  // 10 ms more for every byte
    l.burstQuietMs = 100;
    return l;
}

const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");
const QString kC = QStringLiteral("10.0.0.3");

// How the port sees its connections: consoles (logged in, or their login has come) and
// those whose login waits unread.
struct Port {
    std::set<ConnectionHandle> consoles;
    std::set<ConnectionHandle> loginWaiting;
    ConnectionGuard::Test counts() const {
        return [this](ConnectionHandle h) { return consoles.count(h) == 0; };
    }
    ConnectionGuard::Test waiting() const {
        return [this](ConnectionHandle h) { return loginWaiting.count(h) > 0; };
    }
};

TEST(ConnectionGuardTest, TheBudgetCountsBytesReceivedAndLeavesEveryConnectionItsShare) {
    ConnectionGuard g(smallLimits());
    Port port;
    for (ConnectionHandle h = 1; h <= 4; ++h) {
        ASSERT_TRUE(g.admit(h, kA, 0, port.counts(), port.waiting()).admitted);
        port.consoles.insert(h);
    }
    // A header that claims much holds only what has come.
    EXPECT_TRUE(g.hold(1, 13, 64 * 1024 * 1024));
    EXPECT_EQ(g.held(), 13);
    EXPECT_TRUE(g.hold(1, 600, 64 * 1024 * 1024));
    EXPECT_FALSE(g.hold(2, 401, 500));  // beyond its share, and 1001 in all
    EXPECT_EQ(g.held(), 600);
    EXPECT_TRUE(g.hold(2, 400, 500));
    // The budget is spent, yet another connection's message within its share is taken.
    EXPECT_TRUE(g.hold(3, 100, 100));
    EXPECT_EQ(g.held(), 1100);
    EXPECT_FALSE(g.hold(3, 101, 200));
    EXPECT_TRUE(g.hold(1, 500, 600));  // a message that shrinks is always let through
    EXPECT_FALSE(g.hold(1, 550, 600));

    // A connection that goes gives back its bytes.
    g.forget(1);
    EXPECT_EQ(g.held(), 500);
    EXPECT_FALSE(g.hold(99, 1, 1));  // unknown connection
}

// A new connection past a share takes the place of one that counts against the shares:
// of its own address when that address has its share, else of the address that holds
// the most, the oldest of them; consoles never give way, nor connections whose login
// waits unread.
TEST(ConnectionGuardTest, WhoGivesWayToANewConnection) {
    struct Conn {
        ConnectionHandle handle;
        QString address;
        bool console;
        bool loginWaiting;
    };
    struct Case {
        const char* what;
        std::vector<Conn> open;
        QString from;  // the new connection's address
        bool admitted;
        ConnectionHandle evict;
    };
    const Case cases[] = {
        {"within the shares", {{1, kA, false, false}}, kA, true, 0},
        {"the address has its share: its own oldest, though another holds as many and older",
         {{1, kB, false, false},
          {2, kB, false, false},
          {3, kA, false, false},
          {4, kA, false, false}},
         kA,
         true,
         3},
        {"the share of all: the address that holds the most",
         {{1, kA, false, false},
          {2, kB, false, false},
          {3, kB, false, false},
          {4, kC, false, false}},
         kC,
         true,
         2},
        {"addresses that hold as many: the one whose oldest is oldest",
         {{5, kA, false, false},
          {6, kB, false, false},
          {3, kC, false, false},
          {7, kA, false, false},
          {8, kB, false, false},
          {4, kC, false, false}},
         QStringLiteral("10.0.0.4"),
         true,
         3},
        {"consoles do not count and never give way",
         {{1, kA, true, false}, {2, kA, true, false}, {3, kA, false, false}},
         kA,
         true,
         0},
        {"a login that waits unread is a console's",
         {{1, kA, false, true}, {2, kA, false, false}, {3, kA, false, false}},
         kA,
         true,
         2},
        {"nor does it take a place of the address's share",
         {{1, kA, false, true}, {2, kA, false, false}},
         kA,
         true,
         0},
        {"all of the address's logins wait unread: let in past the share",
         {{1, kA, false, true}, {2, kA, false, true}},
         kA,
         true,
         0},
        {"the cap: one that counts gives way",
         {{1, kA, true, false},
          {2, kA, true, false},
          {3, kB, true, false},
          {4, kB, true, false},
          {5, kC, true, false},
          {6, kC, false, false}},
         kA,
         true,
         6},
        {"the cap, all consoles: refused",
         {{1, kA, true, false},
          {2, kA, true, false},
          {3, kB, true, false},
          {4, kB, true, false},
          {5, kC, true, false},
          {6, kC, false, true}},
         kA,
         false,
         0},
    };
    for (const Case& c : cases) {
        ConnectionGuard g(smallLimits());
        Port port;
        for (const Conn& o : c.open) {
            ASSERT_TRUE(
                g.admit(
                     o.handle, o.address, 0, [](ConnectionHandle) { return false; }, port.waiting())
                    .admitted)
                << c.what;
            if (o.console) {
                port.consoles.insert(o.handle);
            }
            if (o.loginWaiting) {
                port.loginWaiting.insert(o.handle);
            }
        }
        const auto a = g.admit(100, c.from, 1, port.counts(), port.waiting());
        EXPECT_EQ(a.admitted, c.admitted) << c.what;
        EXPECT_EQ(a.evict, c.evict) << c.what;
    }
}

TEST(ConnectionGuardTest, DeadlinesRunFromConnectingAndFromAMessagesFirstByte) {
    struct Case {
        const char* what;
        bool loggedIn;
        int64_t refusedAt;  // -1: no login refused
        int64_t firstByte;  // -1: no message under way
        qsizetype received;
        qsizetype claimed;
        bool waiting;
        int64_t at;
        bool expires;
    };
    const Case cases[] = {
        {"not logged in at the deadline", false, -1, -1, 0, 0, false, 30, true},
        {"not logged in before it", false, -1, -1, 0, 0, false, 29, false},
        {"login being checked at the deadline", false, -1, -1, 0, 0, true, 30, true},
        {"a refused login's answer starts the time again", false, 20, -1, 0, 0, false, 49, false},
        {"and that time runs out too", false, 20, -1, 0, 0, false, 50, true},
        {"logged in and idle", true, -1, -1, 0, 0, false, 100000, false},
        {"message past its time", true, -1, 0, 5, 10, false, 160, true},
        {"message within its time", true, -1, 0, 5, 10, false, 159, false},
        {"later start, later deadline", true, -1, 50, 5, 10, false, 209, false},
        {"long message, more time", true, -1, 0, 5, 100, false, 1059, false},
        {"waiting for a reply", true, -1, 0, 5, 10, true, 100000, false},
    };
    for (const Case& c : cases) {
        ConnectionGuard g(smallLimits());
        Port port;
        ASSERT_TRUE(g.admit(7, kA, 0, port.counts(), port.waiting()).admitted);
        if (c.refusedAt >= 0) {
            g.loginRefused(7, c.refusedAt);
        }
        if (c.firstByte >= 0) {
            g.messageStarted(7, c.firstByte);
            ASSERT_TRUE(g.hold(7, c.received, c.claimed));
        }
        const auto expired = g.expired(
            c.at, [&](ConnectionHandle) { return c.loggedIn; },
            [&](ConnectionHandle) { return c.waiting; });
        EXPECT_EQ(!expired.empty(), c.expires) << c.what;
    }
}

TEST(ConnectionGuardTest, RequestsBeforeLoginAreTakenAFewASecond) {
    ConnectionGuard g(smallLimits());
    Port port;
    ASSERT_TRUE(g.admit(1, kA, 0, port.counts(), port.waiting()).admitted);
    ASSERT_TRUE(g.admit(2, kA, 0, port.counts(), port.waiting()).admitted);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g.takeBeforeLogin(1, 100 + i)) << i;
    }
    EXPECT_FALSE(g.takeBeforeLogin(1, 999));
    EXPECT_TRUE(g.takeBeforeLogin(2, 999));  // each connection has its own
    EXPECT_TRUE(g.takeBeforeLogin(1, 1100));
}

TEST(ConnectionGuardTest, RefusalsCloseTogetherAreOneBurstPerKind) {
    ConnectionGuard g(smallLimits());
    using R = ConnectionGuard::Refusal;
    EXPECT_TRUE(g.startsBurst(R::Cap, 0));
    EXPECT_FALSE(g.startsBurst(R::Cap, 99));
    EXPECT_FALSE(g.startsBurst(R::Cap, 198));  // each refusal keeps the burst going
    EXPECT_TRUE(g.startsBurst(R::Budget, 198));
    EXPECT_TRUE(g.startsBurst(R::LoginTime, 198));
    EXPECT_TRUE(g.startsBurst(R::Cap, 298));
}

TEST(PeerKeyTest, IPv4ByAddressAndIPv6ByItsSlash64) {
    struct Case {
        const char* address;
        const char* key;
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(peerKey(QHostAddress(QString::fromLatin1(c.address))).toStdString(), c.key)
            << c.address;
    }
    EXPECT_EQ(peerText(QHostAddress(QStringLiteral("::ffff:192.0.2.7"))).toStdString(),
              "192.0.2.7");
}

}  // namespace
