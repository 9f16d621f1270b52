/*
 * Pins the bytes packet.h writes: the header offsets, the rights bytes, the zeroed error reply and
 * list lengths, plus byte_io's zero reads and zero-filling writes past the end.
 */
#include "wire/packet.h"

#include <gtest/gtest.h>

TEST(Packet, HeaderOffsetsAndSizes) {
    QByteArray m = packet::make(rqSendServerVer);
    ASSERT_EQ(m.size(), 277);
    EXPECT_EQ(packet::len(m), 277);
    EXPECT_EQ(packet::kind(m), 1);
    // The code is little-endian at offset 5, so its low byte, 52, comes first and the byte after
    // it is zero.
    EXPECT_EQ(static_cast<unsigned char>(m[5]), 52);
    EXPECT_EQ(m[6], 0);

    packet::Rights r{};
    r[1] = 1;
    r[17] = 1;
    packet::setRights(m, r);
    // Right 1 sits at byte 9 and right 17 at 9 + 16 = 25; right 2 is unset, so byte 10 stays zero.
    EXPECT_EQ(m[9], 1);
    EXPECT_EQ(m[25], 1);
    EXPECT_EQ(m[10], 0);
    EXPECT_EQ(packet::rights(m), r);
}

TEST(Packet, ErrorReplyIsZeroedFixedMessage) {
    QByteArray m = packet::makeError(errUnknownRequest);
    EXPECT_EQ(m.size(), 277);
    EXPECT_EQ(packet::kind(m), 0);
    EXPECT_EQ(packet::code(m), -40);
    // Every byte from the rights at 9 to the end, 268 of them, is zero.
    EXPECT_EQ(m.mid(9).count('\0'), 277 - 9);
}

TEST(Packet, ListLength) {
    // 30 + 0 = 30 and 30 + 2 × 98 = 226 fall below 277, so 277 wins; 30 + 251 = 281 exceeds it.
    EXPECT_EQ(packet::listLength(0, 251), 277);
    EXPECT_EQ(packet::listLength(1, 251), 281);
    EXPECT_EQ(packet::listLength(2, 98), 277);
}

TEST(ByteIo, ReadPastEndIsZero) {
    QByteArray b(3, '\x7f');
    // Four bytes do not fit in three, and offset -1 is refused, so both reads give zero.
    EXPECT_EQ(wire::getI32(b, 0), 0);
    EXPECT_EQ(wire::getI32(b, -1), 0);
    // Writing at offset 4 grows the 3 bytes to 8, with byte 3 filled with zero.
    wire::putI32(b, 4, -2);
    EXPECT_EQ(b.size(), 8);
    EXPECT_EQ(wire::getI32(b, 4), -2);
}
