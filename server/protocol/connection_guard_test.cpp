#include "protocol/connection_guard.h"

#include <gtest/gtest.h>

#include <set>

namespace {

ConsoleLimits smallLimits() {
    ConsoleLimits l;
    l.unfinishedBudget = 1000;
    l.maxConnections = 4;
    l.maxBeforeLogin = 3;
    l.maxBeforeLoginPerAddress = 2;
    l.loginMs = 30;
    l.messageMs = 60;
    l.messageBytesPerSecond = 100;  // 10 ms more for every byte
    l.burstQuietMs = 100;
    return l;
}

const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");
const QString kC = QStringLiteral("10.0.0.3");

// Who is logged in, as the port would say.
struct Logins {
    std::set<ConnectionHandle> in;
    ConnectionGuard::Test test() const {
        return [this](ConnectionHandle h) { return in.count(h) > 0; };
    }
};

TEST(ConnectionGuardTest, BudgetCountsLiveConnectionsOnly) {
    ConnectionGuard g(smallLimits());
    Logins logins;
    ASSERT_TRUE(g.admit(1, kA, 0, logins.test()).admitted);
    ASSERT_TRUE(g.admit(2, kB, 0, logins.test()).admitted);

    EXPECT_TRUE(g.hold(1, 600));
    EXPECT_FALSE(g.hold(2, 401));  // 1001 in all
    EXPECT_EQ(g.held(), 600);
    EXPECT_TRUE(g.hold(2, 400));
    EXPECT_TRUE(g.hold(1, 500));  // a message that shrinks is always let through
    EXPECT_TRUE(g.hold(1, 600));
    EXPECT_FALSE(g.hold(1, 700));
    EXPECT_EQ(g.held(), 1000);

    // A connection that goes gives back its bytes.
    g.forget(1);
    EXPECT_EQ(g.held(), 400);
    EXPECT_FALSE(g.hold(99, 1));  // unknown connection
}

// Connections not logged in give way to new ones, oldest first: those of the new one's
// own address when it has its share, else those of the address that holds the most.
// Logged-in connections never give way.
TEST(ConnectionGuardTest, ConnectionsNotLoggedInGiveWayWithinTheirShares) {
    ConnectionGuard g(smallLimits());
    Logins logins;
    auto admit = [&](ConnectionHandle h, const QString& a, int64_t at) {
        return g.admit(h, a, at, logins.test());
    };
    ASSERT_TRUE(admit(1, kA, 0).admitted);
    ASSERT_TRUE(admit(2, kA, 1).admitted);
    // The address's share is taken: its oldest gives way.
    auto a = admit(3, kA, 2);
    EXPECT_TRUE(a.admitted);
    EXPECT_EQ(a.evict, 1u);
    g.forget(1);

    // Another address fills the share of all; a third address takes the place of the
    // oldest connection of the address with the most.
    ASSERT_EQ(admit(4, kB, 3).evict, 0u);
    a = admit(5, kC, 4);
    EXPECT_TRUE(a.admitted);
    EXPECT_EQ(a.evict, 2u);
    g.forget(2);

    // Logged in, they leave the share; the cap of all connections still holds.
    logins.in = {3, 4, 5};
    ASSERT_EQ(admit(6, kB, 5).evict, 0u);
    a = admit(7, kB, 6);  // the cap: the one not logged in gives way
    EXPECT_EQ(a.evict, 6u);
    g.forget(6);
    logins.in.insert(7);
    a = admit(8, kC, 7);  // four logged in: nobody gives way
    EXPECT_FALSE(a.admitted);
    EXPECT_EQ(g.connections(), 4);
}

TEST(ConnectionGuardTest, DeadlinesRunFromConnectingAndFromAMessagesFirstByte) {
    struct Case {
        const char* what;
        bool loggedIn;
        int64_t firstByte;  // -1: no message under way
        qsizetype claimed;
        bool waiting;
        int64_t at;
        bool expires;
    };
    const Case cases[] = {
        {"not logged in at the deadline", false, -1, 0, false, 30, true},
        {"not logged in before it", false, -1, 0, false, 29, false},
        {"login being checked at the deadline", false, -1, 0, true, 30, true},
        {"logged in and idle", true, -1, 0, false, 100000, false},
        {"message past its time", true, 0, 10, false, 160, true},
        {"message within its time", true, 0, 10, false, 159, false},
        {"later start, later deadline", true, 50, 10, false, 209, false},
        {"long message, more time", true, 0, 100, false, 1059, false},
        {"waiting for a reply", true, 0, 10, true, 100000, false},
    };
    for (const Case& c : cases) {
        ConnectionGuard g(smallLimits());
        Logins logins;
        if (c.loggedIn) {
            logins.in.insert(7);
        }
        ASSERT_TRUE(g.admit(7, kA, 0, logins.test()).admitted);
        if (c.firstByte >= 0) {
            g.messageStarted(7, c.firstByte);
            ASSERT_TRUE(g.hold(7, c.claimed));
        }
        const auto expired =
            g.expired(c.at, logins.test(), [&](ConnectionHandle) { return c.waiting; });
        EXPECT_EQ(!expired.empty(), c.expires) << c.what;
    }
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

}  // namespace
