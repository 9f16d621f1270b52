/*
 * Checks what FrameBuffer::take() gives back in three ways: messages built by packet::make are cut
 * into reads of many sizes, one message is fed in steps to reach each Incomplete stage, and a bare
 * header has its Len set to values around the limits.
 */
#include "wire/frame_buffer.h"

#include <gtest/gtest.h>

#include "wire/packet.h"

namespace {

QByteArray message(int32_t code, qsizetype size = packet::kFixedSize) {
    QByteArray m = packet::make(code, packet::kKindRequest, size);
    m[30] = static_cast<char>(code);  // a body byte that tells the messages apart
    return m;
}

// Takes every whole message now held; `last`, when given, receives the result that stopped the
// loop, Incomplete or BadLength.
std::vector<QByteArray> drain(FrameBuffer& b, FrameBuffer::Result* last = nullptr) {
    std::vector<QByteArray> out;
    QByteArray m;
    FrameBuffer::Result r;
    while ((r = b.take(m)) == FrameBuffer::Result::Message) {
        out.push_back(m);
    }
    if (last) {
        *last = r;
    }
    return out;
}

}  // namespace

// However the bytes are cut into reads, the same messages come out, whole and in order.
TEST(FrameBuffer, MessagesComeOutWholeWhateverTheReads) {
    const QByteArray a = message(13);
    const QByteArray b = message(20, 600);
    // 277 + 600 + 277 = 1154 bytes in all.
    const QByteArray stream = a + b + a;
    // A size of 1 splits even the four Len bytes, and 26 is the header size. At 277 each read ends
    // exactly at a's end, 278 carries one byte of b along with a, and 1000 holds a and most of b
    // in a single read.
    for (const int piece : {1, 2, 3, 5, 26, 277, 278, 1000}) {
        FrameBuffer buf;
        std::vector<QByteArray> got;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            buf.append(stream.mid(at, piece));
            for (QByteArray& m : drain(buf)) {
                got.push_back(m);
            }
        }
        ASSERT_EQ(got.size(), 3u) << "piece " << piece;
        EXPECT_EQ(got[0], a);
        EXPECT_EQ(got[1], b);
        EXPECT_EQ(got[2], a);
        // Nothing is left over after the last message, so each Len covered exactly its own bytes.
        EXPECT_EQ(buf.size(), 0);
    }
}

TEST(FrameBuffer, IncompleteUntilLenBytes) {
    FrameBuffer buf;
    const QByteArray m = message(52);
    buf.append(m.left(2));  // not even the whole Len yet
    QByteArray out;
    EXPECT_EQ(buf.take(out), FrameBuffer::Result::Incomplete);
    // 2 + 274 = 276 bytes is one short of the 277 in Len, so the result stays Incomplete.
    buf.append(m.mid(2, 274));
    EXPECT_EQ(buf.take(out), FrameBuffer::Result::Incomplete);
    buf.append(m.mid(276));
    EXPECT_EQ(buf.take(out), FrameBuffer::Result::Message);
    EXPECT_EQ(out, m);
}

TEST(FrameBuffer, LengthsOutsideHeaderAndLimitAreRefused) {
    struct Case {
        int32_t len;
        FrameBuffer::Result expected;
    };
    // Values below 26 are shorter than the header. 26 itself is a header-only message that is
    // whole at once. 64 MiB equals kMaxMessage, so it is allowed but not all here yet, giving
    // Incomplete. One byte more is refused before any further bytes arrive.
    const Case cases[] = {
        {0, FrameBuffer::Result::BadLength},
        {-1, FrameBuffer::Result::BadLength},
        {25, FrameBuffer::Result::BadLength},
        {26, FrameBuffer::Result::Message},
        {64 * 1024 * 1024, FrameBuffer::Result::Incomplete},
        {64 * 1024 * 1024 + 1, FrameBuffer::Result::BadLength},
    };
    for (const Case& c : cases) {
        FrameBuffer buf;
        QByteArray m(26, '\0');
        wire::putI32(m, 0, c.len);
        buf.append(m);
        QByteArray out;
        EXPECT_EQ(buf.take(out), c.expected) << c.len;
    }
}
