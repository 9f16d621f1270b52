#include "db/reopen_policy.h"

#include <gtest/gtest.h>

namespace {

using Step = ReopenPolicy::Step;

TEST(ReopenPolicyTest, ReopensOnlyALostConnectionAndAtMostOncePerInterval) {
    ReopenPolicy p(5000);
    EXPECT_EQ(p.before(0), Step::Serve);

    p.connectionLost();
    EXPECT_EQ(p.before(100), Step::Reopen);
    p.reopened(false, 100);
    // The server is still away: requests are refused without a new attempt...
    EXPECT_EQ(p.before(101), Step::Refuse);
    EXPECT_EQ(p.before(5099), Step::Refuse);
    // ...until the interval has passed.
    EXPECT_EQ(p.before(5100), Step::Reopen);
    p.reopened(true, 5100);
    EXPECT_EQ(p.before(5101), Step::Serve);
    EXPECT_EQ(p.before(20000), Step::Serve);

    // A loss right after a successful re-open is re-opened at once.
    p.connectionLost();
    EXPECT_EQ(p.before(5200), Step::Reopen);
}

}  // namespace
