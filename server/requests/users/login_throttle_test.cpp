#include "requests/users/login_throttle.h"

#include <gtest/gtest.h>

namespace {

// Three failures free, then 1 s, 2 s, 4 s, 8 s at most; forgotten after 15 minutes.
LoginLimits threeFree() {
    LoginLimits l;
    l.freeFailures = 3;
    l.firstDelayMs = 1000;
    l.maxDelayMs = 8000;
    l.firstLoginLeadMs = 16000;
    l.maxRunning = 2;
    l.maxRunningAll = 4;
    l.maxOwed = 22;
    l.forgetMs = 15 * 60 * 1000;
    return l;
}

const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");
using Attempt = LoginThrottle::Attempt;

TEST(LoginThrottleTest, DelaysGrowAfterTheFreeFailuresUpToTheMost) {
    LoginThrottle t(threeFree());
    const int64_t expected[] = {0, 0, 0, 1000, 2000, 4000, 8000, 8000, 8000};
    for (int failures = 0; failures < 9; ++failures) {
        EXPECT_EQ(t.delayAfter(failures), expected[failures]) << failures;
    }
}

// A refusal is held for the address's delay; a repeated login waits until the address's
// guess clock has come, one at a time; other addresses are not held up.
TEST(LoginThrottleTest, ARepeatedLoginWaitsForTheGuessClockOneAtATime) {
    LoginThrottle t(threeFree());
    int64_t now = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, now));
        const auto v = t.finished(kA, Attempt::Repeated, true, now);
        EXPECT_EQ(v.failures, i + 1);
        EXPECT_EQ(v.holdMs, i < 2 ? 0 : 1000) << i;
    }
    EXPECT_EQ(t.owedUntil(kA), 1000);
    EXPECT_FALSE(t.tryStart(kA, Attempt::Repeated, 999));
    EXPECT_TRUE(t.tryStart(kB, Attempt::Repeated, 0));
    now = 1000;
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, now));
    EXPECT_FALSE(t.tryStart(kA, Attempt::Repeated, now));  // one at a time
    EXPECT_EQ(t.finished(kA, Attempt::Repeated, true, now + 50).holdMs, 2000);
    EXPECT_EQ(t.owedUntil(kA), 3050);

    // A right password does not wipe out the guessing; time does.
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, 3050));
    EXPECT_EQ(t.finished(kA, Attempt::Repeated, false, 3050).failures, 4);
    const int64_t later = 1050 + 15 * 60 * 1000;  // the last failure was at 1050
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, later));
    EXPECT_EQ(t.finished(kA, Attempt::Repeated, true, later).holdMs, 0);
}

// Guessers that keep their connections push the guess clock far ahead; a connection's
// first login starts at once all the same, and its refusal is held like theirs.
TEST(LoginThrottleTest, AFirstLoginIsNotHeldUpByTheGuessingOfOtherConnections) {
    LoginThrottle t(threeFree());
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(t.tryStart(kA, Attempt::First, 0)) << i;
        t.finished(kA, Attempt::First, true, 0);
    }
    const int64_t owed = t.owedUntil(kA);
    EXPECT_GT(owed, 60000);
    EXPECT_FALSE(t.tryStart(kA, Attempt::Repeated, 3000));
    ASSERT_TRUE(t.tryStart(kA, Attempt::First, 3000));
    EXPECT_EQ(t.finished(kA, Attempt::First, false, 3100).holdMs, 0);
    ASSERT_TRUE(t.tryStart(kA, Attempt::First, 3200));
    const auto refused = t.finished(kA, Attempt::First, true, 3300);
    EXPECT_EQ(refused.holdMs, 8000);
    EXPECT_EQ(t.owedUntil(kA), owed + 8000);
}

// A guesser that opens a new connection for every guess pays when each one goes: the next
// first login waits for the fresh clock, within a lead of two longest delays.
TEST(LoginThrottleTest, ConnectionsThatGoAfterARefusalMoveTheFreshClock) {
    LoginThrottle t(threeFree());
    int64_t now = 0;
    const int64_t costs[] = {0, 0, 1000, 2000, 4000, 8000, 8000};
    int64_t fresh = 0;
    for (const int64_t cost : costs) {
        t.paid(kA, now);
        fresh += cost;
        EXPECT_EQ(t.freshUntil(kA), fresh);
    }
    EXPECT_EQ(fresh, 23000);
    // A first login's own cost (8 s) would take the clock past the lead until 15 s.
    EXPECT_FALSE(t.tryStart(kA, Attempt::First, 14999));
    EXPECT_TRUE(t.tryStart(kB, Attempt::First, 0));  // another address is not held up
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, 15000));
    // With one first login running, a second one counts its cost too.
    EXPECT_FALSE(t.tryStart(kA, Attempt::First, 22999));
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, 23000));

    // In the long run a reconnecting guesser gets one check every longest delay.
    LoginThrottle steady(threeFree());
    int checks = 0;
    constexpr int64_t kSpanMs = 30 * 60 * 1000;
    for (int64_t at = 0; at < kSpanMs; at += 100) {
        if (steady.tryStart(kA, Attempt::First, at)) {
            ++checks;
            steady.finished(kA, Attempt::First, true, at);
            steady.paid(kA, at);
        }
    }
    EXPECT_LE(checks, kSpanMs / 8000 + 6);
    EXPECT_GE(checks, kSpanMs / 8000);
}

// The refused first logins of connections still open are owed to the fresh clock: a few
// of them (those of the connections at the gate at once, and of the address's share) are
// let be; beyond them first logins wait as if they had been paid, until they are paid or
// forgiven (their connections logged in after all).
TEST(LoginThrottleTest, WhatOpenConnectionsOweCountsBeyondAFew) {
    LoginLimits limits = threeFree();
    limits.maxOwed = 4;
    LoginThrottle t(limits);
    int refused = 0;
    while (t.tryStart(kA, Attempt::First, 0)) {
        t.finished(kA, Attempt::First, true, 0);
        ASSERT_LT(++refused, 100);
    }
    // Four owed are let be; of those beyond them, a first login counts as many as still
    // fit the lead with its own: 0 + 0 + 1 + 2 + 4 + 8 s (with a seventh, 23 s).
    EXPECT_EQ(refused, 4 + 6);
    EXPECT_EQ(t.freshUntil(kA), INT64_MIN / 2);  // nothing has been paid yet
    // One of them logged in after all: a first login starts again.
    t.forgiven(kA, 1);
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, 0));
    t.abandoned(kA, Attempt::First);
    // Paid, they move the fresh clock: 0, 0, 1, 2, 4 s, and what is owed is less.
    for (int i = 0; i < 5; ++i) {
        t.paid(kA, 0);
    }
    EXPECT_EQ(t.freshUntil(kA), 7000);
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, 0));
}

TEST(LoginThrottleTest, ChecksRunTwoOfAnAddressAndFourInAllAtOnce) {
    LoginThrottle t(threeFree());
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, 0));
    EXPECT_TRUE(t.tryStart(kA, Attempt::Repeated, 0));
    EXPECT_FALSE(t.tryStart(kA, Attempt::First, 0));  // two of the address
    EXPECT_TRUE(t.tryStart(kB, Attempt::First, 0));
    EXPECT_TRUE(t.tryStart(kB, Attempt::First, 0));
    EXPECT_FALSE(t.tryStart(QStringLiteral("10.0.0.3"), Attempt::First, 0));  // four in all
    EXPECT_EQ(t.running(), 4);
    t.abandoned(kB, Attempt::First);
    EXPECT_TRUE(t.tryStart(QStringLiteral("10.0.0.3"), Attempt::First, 0));
    t.finished(kA, Attempt::Repeated, false, 0);
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, 0));
    EXPECT_FALSE(t.tryStart(kB, Attempt::First, 0));  // four in all again
    EXPECT_EQ(t.running(), 4);
}

// An address is kept as long as its refusals count, however many other addresses come
// and go; then it is dropped.
TEST(LoginThrottleTest, AnAddressIsRememberedAsLongAsItsDelaysMatter) {
    LoginThrottle t(threeFree());
    ASSERT_TRUE(t.tryStart(kA, Attempt::First, 0));
    t.abandoned(kA, Attempt::First);
    EXPECT_EQ(t.addresses(), 0);  // nothing learnt, nothing kept

    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, t.owedUntil(kA) > 0 ? t.owedUntil(kA) : 0));
        t.finished(kA, Attempt::Repeated, true, std::max<int64_t>(0, t.owedUntil(kA)));
    }
    const int64_t owed = t.owedUntil(kA);
    const int64_t last = owed - 4000;  // the fifth refusal cost 4 s
    for (int i = 0; i < 6000; ++i) {
        const QString other = QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250);
        ASSERT_TRUE(t.tryStart(other, Attempt::First, last + i));
        t.finished(other, Attempt::First, true, last + i);
    }
    EXPECT_EQ(t.addresses(), 6001);
    EXPECT_EQ(t.failures(kA, last + 6000), 5);
    EXPECT_EQ(t.owedUntil(kA), owed);
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, owed));
    EXPECT_EQ(t.finished(kA, Attempt::Repeated, true, owed).holdMs, 8000);

    // Fifteen minutes after their last refusals they go as the table is looked through.
    const int64_t forgotten = owed + 8000 + 15 * 60 * 1000;
    for (int i = 0; i < 200; ++i) {
        t.paid(QStringLiteral("10.2.0.%1").arg(i), forgotten);
    }
    EXPECT_LE(t.addresses(), 200);
    EXPECT_EQ(t.failures(kA, forgotten), 0);
}

}  // namespace
