#include "requests/users/login_throttle.h"

#include <gtest/gtest.h>

namespace {

// Three failures free, then 1 s, 2 s, 4 s, 8 s at most; forgotten after 15 minutes.
LoginLimits threeFree() {
    LoginLimits l;
    l.freeFailures = 3;
    l.firstDelayMs = 1000;
    l.maxDelayMs = 8000;
    l.forgetMs = 15 * 60 * 1000;
    return l;
}

const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");

TEST(LoginThrottleTest, DelaysGrowAfterTheFreeFailuresUpToTheMost) {
    LoginThrottle t(threeFree());
    const int64_t expected[] = {0, 0, 0, 1000, 2000, 4000, 8000, 8000, 8000};
    for (int failures = 0; failures < 9; ++failures) {
        EXPECT_EQ(t.delayAfter(failures), expected[failures]) << failures;
    }
}

TEST(LoginThrottleTest, AGuesserWaitsOneCheckAtATimeWhileOtherAddressesGoOn) {
    LoginThrottle t(threeFree());
    int64_t now = 0;
    // Three checks side by side cost nothing; the fourth waits for them.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.tryStart(kA, now));
    }
    EXPECT_FALSE(t.tryStart(kA, now));
    for (int i = 0; i < 3; ++i) {
        t.finished(kA, true, now);
    }
    // From now on one at a time, each after the delay of the failures so far.
    EXPECT_FALSE(t.tryStart(kA, now + 999));
    EXPECT_EQ(t.notBefore(kA), 1000);
    EXPECT_TRUE(t.tryStart(kB, now));  // another address is not held up
    now += 1000;
    ASSERT_TRUE(t.tryStart(kA, now));
    EXPECT_FALSE(t.tryStart(kA, now + 5000));  // one is running
    EXPECT_EQ(t.finished(kA, true, now), 4);
    EXPECT_FALSE(t.tryStart(kA, now + 1999));
    EXPECT_TRUE(t.tryStart(kA, now + 2000));

    // A right password does not wipe out the guessing (checks stay one at a time);
    // time does.
    now += 2000;
    EXPECT_EQ(t.finished(kA, false, now), 4);
    ASSERT_TRUE(t.tryStart(kA, now));
    EXPECT_FALSE(t.tryStart(kA, now));
    t.finished(kA, false, now);
    const int64_t later = 1000 + 15 * 60 * 1000;  // the last failure was at 1000
    EXPECT_TRUE(t.tryStart(kA, later));
    EXPECT_TRUE(t.tryStart(kA, later));
}

TEST(LoginThrottleTest, AbandonedChecksCountNothingAndIdleAddressesAreForgotten) {
    LoginLimits limits = threeFree();
    limits.maxAddresses = 2;
    LoginThrottle t(limits);
    ASSERT_TRUE(t.tryStart(kA, 0));
    t.abandoned(kA);
    EXPECT_EQ(t.addresses(), 0);

    // Two guessers fill the memory; a third address pushes out the oldest idle one.
    for (const QString& a : {kA, kB}) {
        ASSERT_TRUE(t.tryStart(a, a == kA ? 0 : 10));
        t.finished(a, true, a == kA ? 0 : 10);
    }
    EXPECT_EQ(t.addresses(), 2);
    ASSERT_TRUE(t.tryStart(QStringLiteral("10.0.0.3"), 20));
    EXPECT_EQ(t.addresses(), 2);
    EXPECT_EQ(t.notBefore(kA), 0);  // forgotten
    EXPECT_EQ(t.notBefore(kB), 10);
}

}  // namespace
