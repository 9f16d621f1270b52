/*
 * Keeps a SummaryCache attached to a SoundDocument's change listener and checks two things. First,
 * through random insertions, removals and overwrites of 8- and 16-bit sound, its columns always
 * equal a plain scan of the samples. Second, each edit reads only the samples near it, however
 * long the sound is.
 */
#include "summary_cache.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>

using namespace sonalet;
using namespace sonalet::view;

namespace {

QByteArray noise(QRandomGenerator& rng, qint64 bytes) {
    QByteArray b(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes; ++i) {
        b[i] = static_cast<char>(rng.bounded(256));
    }
    return b;
}

// The document with the cache following it, as the window keeps them.
struct Followed {
    explicit Followed(int bits)
        : format(WaveFormatEx::pcmMono(11025, static_cast<uint16_t>(bits))) {
        // The listener holds `this`, so a Followed must stay where it was built. Each change
        // reaches the cache as soon as it happens, with the document already changed.
        doc.setChangeListener([this](const SampleChange& c) { cache.apply(c, doc); });
    }
    // Every column of every width agrees with reading the samples one by one.
    void expectExact(QRandomGenerator& rng) {
        ASSERT_EQ(cache.sampleCount(), doc.sampleCount());
        const qint64 count = doc.sampleCount();
        for (qint64 n : {qint64{3}, qint64{700}, qint64{2000}, qint64{50000}}) {
            // Columns start at a random sample. With an empty sound, every column is a run of zero
            // samples.
            const qint64 first = count > 0 ? rng.bounded(count) : 0;
            const int columns = 40;
            std::vector<MinMax> got(columns);
            cache.columns(doc, first, n, columns, got.data());
            for (int c = 0; c < columns; ++c) {
                // Both ends are clamped to the sound, so a column past the end is compared with a
                // scan of zero samples, and the last partial column with the samples that exist.
                const qint64 a = std::min(first + c * n, count);
                const qint64 b = std::min(a + n, count);
                const MinMax want = scanSamples(doc.data().constData(), a, b - a, doc.bits());
                ASSERT_EQ(got[c].min, want.min) << "n " << n << " column " << c;
                ASSERT_EQ(got[c].max, want.max) << "n " << n << " column " << c;
            }
        }
    }
    WaveFormatEx format;
    SoundDocument doc;
    SummaryCache cache;
};

}  // namespace

TEST(SummaryCache, FollowsInsertionsRemovalsAndOverwritesExactly) {
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        // Seeded with the width, so each run repeats the same edits.
        QRandomGenerator rng(bits);
        Followed f(bits);
        const int align = bits / 8;
        const QByteArray start = noise(rng, 600000 * align);
        f.doc.load(TWaveHeader::forData(f.format, 0), start);
        f.expectExact(rng);
        for (int step = 0; step < 60; ++step) {
            const qint64 count = f.doc.sampleCount();
            // `at` may equal the count, so edits at the very end are covered too.
            const qint64 at = rng.bounded(count + 1);
            // Every third step is long. Because step % 4 picks the kind, steps 0, 3, 6 and 9 give
            // long edits of kinds 0, 3, 2 and 1, so each kind gets long edits.
            const qint64 n = 1 + rng.bounded(step % 3 == 0 ? 300000 : 900);
            switch (step % 4) {
                case 0:
                case 1: {
                    const QByteArray bytes = noise(rng, n * align);
                    f.doc.insertBytes(bytes.constData(), bytes.size(), f.format, at * align);
                    break;
                }
                case 2:
                    // The count is clipped to the samples from `at` on, so a removal at the end
                    // removes nothing.
                    f.doc.removeBytes(at * align, std::min(n, count - at) * align, at);
                    break;
                case 3: {
                    const qint64 m = std::min(n, count - at);
                    const QByteArray bytes = noise(rng, m * align);
                    f.doc.overwriteBytes(bytes.constData(), bytes.size(), at * align);
                    break;
                }
            }
            f.expectExact(rng);
        }
    }
}

TEST(SummaryCache, AnEditReadsOnlyAroundItselfWhateverTheSoundsLength) {
    QRandomGenerator rng(7);
    Followed f(16);
    f.doc.load(TWaveHeader::forData(f.format, 0), noise(rng, 4000000 * 2));
    // An edit is widened to whole blocks plus one block on each side, so up to about four blocks
    // beyond its own samples are read.
    const qint64 around = 4 * SummaryCache::kBlock;
    const QByteArray bytes = noise(rng, 1000 * 2);
    f.doc.insertBytes(bytes.constData(), bytes.size(), f.format, 2000001 * 2);
    // samplesRead counts only the last apply, so each bound is about that one edit.
    EXPECT_LE(f.cache.samplesRead(), 1000 + around);
    f.doc.overwriteBytes(bytes.constData(), bytes.size(), 17 * 2);
    EXPECT_LE(f.cache.samplesRead(), 1000 + around);
    f.doc.removeBytes(3000000 * 2, 1000 * 2, 3000000);
    // A removal brings no new samples, so only the blocks around the cut are read again.
    EXPECT_LE(f.cache.samplesRead(), around);
    // A recording appends block after block to the last block's run.
    for (int i = 0; i < 10; ++i) {
        f.doc.insertBytes(bytes.constData(), bytes.size(), f.format, f.doc.dataSize());
        // Each append of 1000 samples reads those samples plus at most two blocks, so the cost
        // stays flat as the recording grows.
        EXPECT_LE(f.cache.samplesRead(), 1000 + 2 * SummaryCache::kBlock);
    }
    f.expectExact(rng);
}
