#include "requests/users/login_throttle.h"

#include <gtest/gtest.h>

namespace {

const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");

// Three refusals free, then 1 s, 2 s, 4 s, 8 s at most; forgotten after 15 minutes.
TEST(LoginThrottleTest, DelaysGrowAfterTheFreeFailuresUpToTheMost) {
    LoginThrottle t;
    const int64_t expected[] = {0, 0, 0, 1000, 2000, 4000, 8000, 8000, 8000};
    for (int failures = 0; failures < 9; ++failures) {
        EXPECT_EQ(t.delayAfter(failures), expected[failures]) << failures;
    }
}

// A refusal is held for the address's delay; every login of the address waits until the
// address's guess clock has come, whichever connection it comes on; other addresses are
// not held up.
TEST(LoginThrottleTest, EveryLoginOfAnAddressWaitsForItsGuessClock) {
    LoginThrottle t;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.tryStart(kA, 0));
        const auto v = t.finished(kA, true, 0);
        EXPECT_EQ(v.failures, i + 1);
        EXPECT_EQ(v.holdMs, i < 2 ? 0 : 1000) << i;
    }
    EXPECT_EQ(t.clock(kA), 1000);
    EXPECT_FALSE(t.tryStart(kA, 999));
    EXPECT_TRUE(t.tryStart(kB, 0));
    ASSERT_TRUE(t.tryStart(kA, 1000));
    ASSERT_TRUE(t.tryStart(kA, 1000));  // two at once
    EXPECT_EQ(t.finished(kA, true, 1050).holdMs, 2000);
    EXPECT_EQ(t.finished(kA, true, 1060).holdMs, 2000 + 4000 - 10);
    EXPECT_EQ(t.clock(kA), 7050);

    // A right password does not wipe out the guessing; time does.
    ASSERT_TRUE(t.tryStart(kA, 7050));
    EXPECT_EQ(t.finished(kA, false, 7050).failures, 5);
    const int64_t later = 1060 + 15 * 60 * 1000;  // the last refusal was at 1060
    ASSERT_TRUE(t.tryStart(kA, later));
    EXPECT_EQ(t.finished(kA, true, later).holdMs, 0);

    // In the long run an address gets one check every longest delay, however it comes.
    LoginThrottle steady;
    int checks = 0;
    constexpr int64_t kSpanMs = 30 * 60 * 1000;
    for (int64_t at = 0; at < kSpanMs; at += 100) {
        while (steady.tryStart(kA, at)) {
            ++checks;
            steady.finished(kA, true, at);
        }
    }
    EXPECT_LE(checks, kSpanMs / 8000 + 6);
    EXPECT_GE(checks, kSpanMs / 8000);
}

TEST(LoginThrottleTest, ChecksRunTwoOfAnAddressAndFourInAllAtOnce) {
    LoginThrottle t;
    EXPECT_TRUE(t.tryStart(kA, 0));
    EXPECT_TRUE(t.tryStart(kA, 0));
    EXPECT_FALSE(t.tryStart(kA, 0));  // two of the address
    EXPECT_TRUE(t.tryStart(kB, 0));
    EXPECT_TRUE(t.tryStart(kB, 0));
    EXPECT_FALSE(t.tryStart(QStringLiteral("10.0.0.3"), 0));  // four in all
    EXPECT_EQ(t.running(), 4);
    t.abandoned(kB);
    EXPECT_TRUE(t.tryStart(QStringLiteral("10.0.0.3"), 0));
    t.finished(kA, false, 0);
    EXPECT_TRUE(t.tryStart(kA, 0));
    EXPECT_FALSE(t.tryStart(kB, 0));  // four in all again
    EXPECT_EQ(t.running(), 4);
}

// An address is kept as long as its refusals count, however many other addresses come
// and go; then it is dropped.
TEST(LoginThrottleTest, AnAddressIsRememberedAsLongAsItsDelaysMatter) {
    LoginThrottle t;
    ASSERT_TRUE(t.tryStart(kA, 0));
    t.abandoned(kA);
    EXPECT_EQ(t.addresses(), 0);  // nothing learnt, nothing kept

    for (int i = 0; i < 5; ++i) {
        const int64_t at = std::max<int64_t>(0, t.clock(kA));
        ASSERT_TRUE(t.tryStart(kA, at));
        t.finished(kA, true, at);
    }
    const int64_t clock = t.clock(kA);
    const int64_t last = clock - 4000;  // the fifth refusal cost 4 s
    for (int i = 0; i < 6000; ++i) {
        const QString other = QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250);
        ASSERT_TRUE(t.tryStart(other, last + i));
        t.finished(other, true, last + i);
    }
    EXPECT_EQ(t.addresses(), 6001);
    EXPECT_EQ(t.failures(kA, last + 6000), 5);
    EXPECT_EQ(t.clock(kA), clock);
    ASSERT_TRUE(t.tryStart(kA, clock));
    EXPECT_EQ(t.finished(kA, true, clock).holdMs, 8000);

    // Fifteen minutes after their last refusals they go as the table is looked through.
    const int64_t forgotten = clock + 8000 + 15 * 60 * 1000;
    for (int i = 0; i < 200; ++i) {
        const QString other = QStringLiteral("10.2.0.%1").arg(i);
        ASSERT_TRUE(t.tryStart(other, forgotten));
        t.finished(other, true, forgotten);
    }
    EXPECT_LE(t.addresses(), 200);
    EXPECT_EQ(t.failures(kA, forgotten), 0);
}

}  // namespace
