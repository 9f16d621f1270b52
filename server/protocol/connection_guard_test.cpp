#include "protocol/connection_guard.h"

#include <gtest/gtest.h>

#include "protocol/peer_key.h"

namespace {

ConsoleLimits smallLimits() {
    ConsoleLimits l;
    l.unfinishedBudget = 1000;
    l.unfinishedShare = 100;
    l.maxGuests = 4;
    l.maxGuestsPerAddress = 2;
    l.maxConsoles = 2;
    l.idleMs = 50;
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
const QString kD = QStringLiteral("10.0.0.4");

TEST(ConnectionGuardTest, TheBudgetCountsBytesReceivedAndLeavesEveryConnectionItsShare) {
    ConnectionGuard g(smallLimits());
    for (ConnectionHandle h = 1; h <= 4; ++h) {
        ASSERT_TRUE(g.admit(h, h <= 2 ? kA : kB, 0).admitted);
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

// Who is let in: an address's share of the guests' places is its own (its next
// connection is refused, nobody else's closed); when the guests' places are all taken, the
// guest idle longest gives way once it has been idle long enough, never one that is
// busy or new; logged-in consoles have places of their own.
TEST(ConnectionGuardTest, WhoIsLetInAndWhoGivesWay) {
    using R = ConnectionGuard::Refusal;
    struct Step {
        const char* what;
        ConnectionHandle handle;
        QString address;
        int64_t at;
        bool admitted;
        R why;
        ConnectionHandle evict;
    };
    ConnectionGuard g(smallLimits());
    auto admit = [&](const Step& s) {
        const ConnectionGuard::Admission a = g.admit(s.handle, s.address, s.at);
        EXPECT_EQ(a.admitted, s.admitted) << s.what;
        if (!a.admitted) {
            EXPECT_EQ(a.why, s.why) << s.what;
        }
        EXPECT_EQ(a.evict, s.evict) << s.what;
    };
    for (const Step& s : {
             Step{"first of A", 1, kA, 0, true, R::Cap, 0},
             Step{"second of A", 2, kA, 0, true, R::Cap, 0},
             Step{"A's third: A's share is taken", 3, kA, 0, false, R::AddressShare, 0},
             Step{"first of B", 4, kB, 10, true, R::Cap, 0},
         }) {
        admit(s);
    }
    // 1 asks at 20 and is answered at once; 2 has asked and waits for its answer.
    g.asked(1, false, 20);
    g.asked(2, true, 20);
    admit({"second of B: the last guest's place", 5, kB, 30, true, R::Cap, 0});
    for (const Step& s : {
             Step{"all taken, nobody idle long enough", 6, kC, 59, false, R::Full, 0},
             Step{"4 idle since 10: gives way", 6, kC, 60, true, R::Cap, 4},
             Step{"1 idle since 20 gives way next", 7, kC, 70, true, R::Cap, 1},
             Step{"5 idle since 30", 8, kD, 80, true, R::Cap, 5},
             Step{"2 is busy and 6 to 8 are new", 9, kD, 100, false, R::Full, 0},
         }) {
        admit(s);
    }
    // 2's answer came at 100: idle from then on.
    g.asked(2, false, 100);
    admit({"6 (idle since 60) before 2", 9, kD, 110, true, R::Cap, 6});
    // Logged in: 7 and 8 leave the guests' places and take consoles' ones.
    g.loggedIn(7);
    g.loggedIn(8);
    EXPECT_EQ(g.guests(), 2);
    for (const Step& s : {
             Step{"a guest's place again", 10, kA, 120, true, R::Cap, 0},
             Step{"and one more", 11, kB, 120, true, R::Cap, 0},
         }) {
        admit(s);
    }
    // Beyond their own places consoles take guests' ones; then every place is taken.
    g.loggedIn(10);
    admit({"every place taken", 12, kC, 500, false, R::Cap, 0});
    g.forget(7);
    admit({"a console went", 12, kC, 500, true, R::Cap, 0});
    EXPECT_EQ(g.connections(), 6);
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
        ASSERT_TRUE(g.admit(7, kA, 0).admitted);
        if (c.loggedIn) {
            g.loggedIn(7);
        }
        if (c.waiting) {
            g.asked(7, true, 0);
        }
        if (c.refusedAt >= 0) {
            g.loginRefused(7, c.refusedAt);
        }
        if (c.firstByte >= 0) {
            g.messageStarted(7, c.firstByte);
            ASSERT_TRUE(g.hold(7, c.received, c.claimed));
        }
        const auto expired = g.expired(c.at);
        EXPECT_EQ(!expired.empty(), c.expires) << c.what;
    }
}

TEST(ConnectionGuardTest, RequestsBeforeLoginAreTakenAFewASecond) {
    ConnectionGuard g(smallLimits());
    ASSERT_TRUE(g.admit(1, kA, 0).admitted);
    ASSERT_TRUE(g.admit(2, kA, 0).admitted);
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
