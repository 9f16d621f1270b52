/*
 * Checks that a message spread over several reads comes out whole, that joined messages are split,
 * and that a bad Len stops the stream until reset. It uses replies whose last byte is marked with
 * 'z'.
 */
#include "receive_stream.h"

#include <gtest/gtest.h>

#include "wire/codes.h"
#include "wire/packet.h"

namespace {

QByteArray reply(int32_t code, qsizetype size = packet::kFixedSize) {
    QByteArray m = packet::make(code, packet::kKindRequest, size);
    // Marking the last byte makes a message that lost its tail compare unequal to the whole one.
    m[size - 1] = 'z';  // last byte marks the end
    return m;
}

TEST(ReceiveStream, MessageInSeveralReadsCompletesOnlyWithItsLastByte) {
    ReceiveStream fb;
    const QByteArray m = reply(101);
    // Three bytes do not yet hold the four-byte Len.
    EXPECT_TRUE(fb.append(m.left(3)).empty());  // not even Len yet
    EXPECT_TRUE(fb.append(m.mid(3, 200)).empty());
    const auto out = fb.append(m.mid(203));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], m);
    EXPECT_EQ(fb.pending(), 0);
}

TEST(ReceiveStream, BytesBeyondLenStartTheNextMessage) {
    ReceiveStream fb;
    const QByteArray first = reply(152, 300);
    const QByteArray notice = packet::makeError(ntfRightsChanged);
    const QByteArray third = reply(113);
    // One read brings the end of the reply, the whole notice and the start of a third.
    EXPECT_TRUE(fb.append(first.left(100)).empty());
    const auto out = fb.append(first.mid(100) + notice + third.left(10));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(out[1], notice);
    // The first ten bytes of the third message stay held back until the rest arrives.
    EXPECT_EQ(fb.pending(), 10);
    const auto rest = fb.append(third.mid(10));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0], third);
}

TEST(ReceiveStream, LenThatLiesMarksTheStreamMalformed) {
    // 25 is one below the 26-byte minimum, and kMaxMessage + 1 is one above the largest allowed. 0
    // and -1 are also refused.
    for (int32_t len : {0, 25, -1, static_cast<int32_t>(packet::kMaxMessage + 1)}) {
        ReceiveStream fb;
        QByteArray m = reply(101);
        wire::putI32(m, 0, len);
        EXPECT_TRUE(fb.append(m).empty()) << len;
        EXPECT_TRUE(fb.malformed()) << len;
        EXPECT_TRUE(fb.append(reply(101)).empty()) << "nothing after a lie";
        fb.reset();
        EXPECT_EQ(fb.append(reply(101)).size(), 1u) << "a new connection starts afresh";
    }
}

}  // namespace
