/*
 * Checks that LoopReader hands out one byte range of a SoundDocument through repeated read calls,
 * either once or round and round, and never reads past the sound. Each test reads through readAll
 * in device-sized pieces and compares the result with slices of the same pattern.
 */
#include "loop_reader.h"

#include <gtest/gtest.h>

using namespace sonalet;
using namespace sonalet::audio;

namespace {

// The bytes load as 8-bit mono samples, so one byte is one sample and byte offsets equal sample
// offsets.
SoundDocument soundOf(const QByteArray& bytes) {
    SoundDocument doc;
    doc.load(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), 0), bytes);
    return doc;
}

QByteArray pattern(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) {
        // The value changes from byte to byte, so a range read from the wrong offset, or repeated
        // wrongly at a seam, shows as a mismatch.
        b[i] = static_cast<char>(i * 7 + i / 256);
    }
    return b;
}

QByteArray readAll(LoopReader& r, int64_t piece, int64_t upTo) {
    QByteArray out;
    QByteArray buf(piece, '\0');
    // The result can overshoot upTo by up to one piece, so callers compare a left() slice. A
    // zero-byte read means the reader has nothing more to give.
    while (out.size() < upTo) {
        const int64_t n = r.read(buf.data(), piece);
        if (n == 0) {
            break;
        }
        out += buf.left(n);
    }
    return out;
}

}  // namespace

TEST(LoopReader, PlaysTheRangeOnceOrRoundWithoutAGap) {
    const QByteArray bytes = pattern(100000);
    const SoundDocument doc = soundOf(bytes);
    struct Case {
        int64_t start, length, piece;
    };
    // Ranges shorter than, between and longer than the device's pieces.
    const Case cases[] = {
        {1000, 20000, 16384}, {5, 40000, 16384},   {0, 10, 16384},
        {99990, 10, 3},       {300, 16384, 16384}, {0, 100000, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray range = bytes.mid(c.start, c.length);
        LoopReader once(doc, c.start, c.length);
        EXPECT_EQ(readAll(once, c.piece, 1 << 30), range);
        EXPECT_TRUE(once.ended());

        LoopReader round(doc, c.start, c.length);
        round.setLooped(true);
        const int64_t total = 3 * c.length + 17;
        const QByteArray got = readAll(round, c.piece, total);
        ASSERT_GE(got.size(), total);
        EXPECT_EQ(got.left(3 * c.length), range + range + range);
        EXPECT_FALSE(round.ended());
    }
}

TEST(LoopReader, LoopingSwitchedOffFinishesThePass) {
    const QByteArray bytes = pattern(1000);
    const SoundDocument doc = soundOf(bytes);
    LoopReader r(doc, 100, 300);
    r.setLooped(true);
    // A 300-byte range is read 250 bytes at a time. Two pieces give one full pass plus the first
    // 200 bytes of the next pass.
    EXPECT_EQ(readAll(r, 250, 500), bytes.mid(100, 300) + bytes.mid(100, 200));
    r.setLooped(false);
    EXPECT_EQ(readAll(r, 250, 1 << 20), bytes.mid(300, 100));
    EXPECT_TRUE(r.ended());
    EXPECT_EQ(r.delivered(), 600);
}

TEST(LoopReader, NeverReadsPastTheSound) {
    const SoundDocument doc = soundOf(pattern(50));
    // Starting at 40 in a 50-byte sound, only 10 of the 1000 requested bytes exist. A start at 80
    // is past the end, so that reader is ended before any read.
    LoopReader r(doc, 40, 1000);
    EXPECT_EQ(readAll(r, 64, 1 << 20), pattern(50).mid(40));
    LoopReader empty(doc, 80, 10);
    EXPECT_TRUE(empty.ended());
}
