// The rows of reply 112 read in place, and replies whose count lies.

#include "event_rows.h"

#include <gtest/gtest.h>

#include "wire/byte_io.h"

namespace {

TEST(EventRows, FieldsAreReadFromTheReplysBytes) {
    const TEventRec a{7,
                      46027.5,
                      5,
                      4,
                      QStringLiteral("101"),
                      QStringLiteral("CH1"),
                      12,
                      QStringLiteral("14.03.2026 12:00:00")};
    // b has long texts (msg a full field) and a code above 0x7FFF, so the in-place readers must
    // agree with at() at the fields' limits.
    const TEventRec b{8,
                      46027.75,
                      3,
                      0x8010,
                      QString(50, QChar(0x0416)),
                      QString(36, QLatin1Char('C')),
                      0,
                      QString(48, QLatin1Char('x'))};
    const auto rows = EventRows::fromReply(EventRows::replyOf({a, b}));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0), a);
    EXPECT_EQ(rows->at(1), b);
    EXPECT_EQ(rows->code(1), 8);
    EXPECT_EQ(rows->dateTime(1), 46027.75);
    EXPECT_EQ(rows->msgType(1), 3);
    EXPECT_EQ(rows->msgCode(1), 0x8010);
    EXPECT_EQ(rows->msg(1), b.msg) << "a full field";
    EXPECT_EQ(rows->channel(1), b.channelHardName);
    EXPECT_EQ(rows->message(1), b.message);
    EXPECT_EQ(rows->msgWithCmd(0), 12);
}

// The same two-row reply is taken as built, then refused with each false count written in.
TEST(EventRows, ACountThatDoesNotFitTheReplyIsRefused) {
    QByteArray m = EventRows::replyOf({TEventRec{}, TEventRec{}});
    EXPECT_TRUE(EventRows::fromReply(m));
    // One row more than the bytes hold, a negative count and a far too large one.
    for (int32_t lie : {3, -1, 1 << 30}) {
        QByteArray bad = m;
        // 26 is where the row count lies, just before the rows.
        wire::putI32(bad, 26, lie);
        EXPECT_FALSE(EventRows::fromReply(bad)) << lie;
    }
    // A reply with no rows is valid and gives an empty set, not nothing.
    const auto none = EventRows::fromReply(EventRows::replyOf({}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
