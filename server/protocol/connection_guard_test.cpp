#include "protocol/connection_guard.h"

#include <gtest/gtest.h>

namespace {

ConsoleLimits smallLimits() {
    ConsoleLimits l;
    l.unfinishedBudget = 1000;
    l.maxConnections = 2;
    l.silentMs = 30;
    l.stalledMs = 60;
    l.burstQuietMs = 100;
    return l;
}

TEST(ConnectionGuardTest, CapAndBudgetCountLiveConnectionsOnly) {
    ConnectionGuard g(smallLimits());
    EXPECT_TRUE(g.admit(1, 0));
    EXPECT_TRUE(g.admit(2, 0));
    EXPECT_FALSE(g.admit(3, 0));

    EXPECT_TRUE(g.hold(1, 600));
    EXPECT_FALSE(g.hold(2, 401));  // 1001 in all
    EXPECT_EQ(g.held(), 600);
    EXPECT_TRUE(g.hold(2, 400));
    EXPECT_TRUE(g.hold(1, 500));  // a message that shrinks is always let through
    EXPECT_TRUE(g.hold(1, 600));
    EXPECT_FALSE(g.hold(1, 700));
    EXPECT_EQ(g.held(), 1000);

    // A connection that goes gives back its place and its bytes.
    g.forget(1);
    EXPECT_EQ(g.held(), 400);
    EXPECT_TRUE(g.admit(3, 0));
    EXPECT_TRUE(g.hold(3, 600));
    EXPECT_FALSE(g.hold(99, 1));  // unknown connection
}

TEST(ConnectionGuardTest, StalledAndSilentConnectionsExpireUnlessWaitingForAReply) {
    struct Case {
        const char* what;
        qsizetype held;
        bool loggedIn;
        bool waiting;
        int64_t quietMs;
        bool expires;
    };
    const Case cases[] = {
        {"silent before login", 0, false, false, 30, true},
        {"not yet silent", 0, false, false, 29, false},
        {"logged in and idle", 0, true, false, 100000, false},
        {"login being checked", 0, false, true, 100000, false},
        {"stalled message", 10, true, false, 60, true},
        {"message still coming", 10, true, false, 59, false},
        {"stalled before login", 10, false, false, 60, true},
        {"partly received before login", 10, false, false, 59, false},
        {"stalled while waiting for a reply", 10, true, true, 100000, false},
    };
    for (const Case& c : cases) {
        ConnectionGuard g(smallLimits());
        ASSERT_TRUE(g.admit(7, 1000));
        g.received(7, 1000);
        ASSERT_TRUE(g.hold(7, c.held));
        const auto expired =
            g.expired(1000 + c.quietMs, [&](ConnectionHandle) { return c.loggedIn; },
                      [&](ConnectionHandle) { return c.waiting; });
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
    EXPECT_TRUE(g.startsBurst(R::Cap, 298));
}

}  // namespace
