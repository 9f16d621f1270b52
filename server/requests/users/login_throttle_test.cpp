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
// clock has come, one at a time; other addresses are not held up.
TEST(LoginThrottleTest, ARepeatedLoginWaitsForTheAddresssClockAlone) {
    LoginThrottle t(threeFree());
    int64_t now = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, now));
        const auto v = t.finished(kA, true, now);
        EXPECT_EQ(v.failures, i + 1);
        EXPECT_EQ(v.holdMs, i < 2 ? 0 : 1000) << i;
    }
    EXPECT_EQ(t.owedUntil(kA), 1000);
    EXPECT_FALSE(t.tryStart(kA, Attempt::Repeated, 999));
    EXPECT_TRUE(t.tryStart(kB, Attempt::Repeated, 0));
    now = 1000;
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, now));
    EXPECT_FALSE(t.tryStart(kA, Attempt::Repeated, now));  // one at a time
    EXPECT_EQ(t.finished(kA, true, now + 50).holdMs, 2000);
    EXPECT_EQ(t.owedUntil(kA), 3050);

    // A right password does not wipe out the guessing; time does.
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, 3050));
    EXPECT_EQ(t.finished(kA, false, 3050).failures, 4);
    const int64_t later = 1050 + 15 * 60 * 1000;  // the last failure was at 1050
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, later));
    EXPECT_EQ(t.finished(kA, true, later).holdMs, 0);
}

// A connection's first login may start while the address would owe at most two longest
// delays should it and the running checks be refused; its failure is owed like any other.
TEST(LoginThrottleTest, AFirstLoginGoesAheadOfTheGuessingWithinTheLead) {
    LoginThrottle t(threeFree());
    int64_t now = 0;
    // The guesser's steady state: every check costs the longest delay.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, now)) << i;
        t.finished(kA, true, now);
        now = t.owedUntil(kA);
    }
    EXPECT_EQ(t.owedUntil(kA) - now, 0);
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, now));
    t.finished(kA, true, now);
    const int64_t owed = now + 8000;
    EXPECT_EQ(t.owedUntil(kA), owed);
    // The next guess starts when the clock has come; a console that connects 100 ms later
    // starts its first login at once, beside the running guess.
    ASSERT_TRUE(t.tryStart(kA, Attempt::Repeated, owed));
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, owed + 100));
    EXPECT_FALSE(t.tryStart(kA, Attempt::First, owed + 100));  // two running
    t.finished(kA, false, owed + 150);
    EXPECT_EQ(t.finished(kA, true, owed + 200).holdMs, 8000);
    EXPECT_EQ(t.owedUntil(kA), owed + 8200);
    // Right after a guess the address owes one delay: a first login still goes at once.
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, owed + 200));
    // Its failure is owed like any other: the lead is spent until the clock catches up.
    EXPECT_EQ(t.finished(kA, true, owed + 250).holdMs, 8000);
    EXPECT_EQ(t.owedUntil(kA), owed + 16200);
    EXPECT_TRUE(t.leadSpent(kA, owed + 250));
    EXPECT_FALSE(t.tryStart(kA, Attempt::First, owed + 8199));
    EXPECT_TRUE(t.tryStart(kA, Attempt::First, owed + 8200));
}

TEST(LoginThrottleTest, AbandonedChecksCountNothingAndIdleAddressesAreForgotten) {
    LoginLimits limits = threeFree();
    limits.maxAddresses = 2;
    LoginThrottle t(limits);
    ASSERT_TRUE(t.tryStart(kA, Attempt::First, 0));
    t.abandoned(kA);
    EXPECT_EQ(t.addresses(), 0);

    // Two guessers fill the memory; a third address pushes out the oldest idle one.
    for (const QString& a : {kA, kB}) {
        ASSERT_TRUE(t.tryStart(a, Attempt::First, a == kA ? 0 : 10));
        t.finished(a, true, a == kA ? 0 : 10);
    }
    EXPECT_EQ(t.addresses(), 2);
    ASSERT_TRUE(t.tryStart(QStringLiteral("10.0.0.3"), Attempt::First, 20));
    EXPECT_EQ(t.addresses(), 2);
    EXPECT_EQ(t.owedUntil(kA), INT64_MIN / 2);  // forgotten
    EXPECT_EQ(t.owedUntil(kB), 10);
}

}  // namespace
