/*
 * Checks each amplitude effect against hand-worked results: gain truncation and clamping, DC
 * removal with halves to even, peak normalisation including silence, the RMS leveller's window
 * edges and gain cap, and composed SampleMaps against the effects run one after another. The
 * helpers below wrap a QByteArray as a Samples view and read 16-bit results back as numbers. Each
 * view points into its array's bytes, so the array must stay alive and unresized while the view is
 * used.
 */
#include "amplitude.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>

#include "test_support.h"

using namespace sonalet;
using sonalet::fixture::samples16;

namespace {

// One sample per byte, stored unsigned with 128 as silence.
amp::Samples span8(QByteArray& b) {
    return amp::Samples{b.data(), b.size(), 8};
}

// The count is bytes / 2, so an odd trailing byte is left out of the view.
amp::Samples span16(QByteArray& b) {
    return amp::Samples{b.data(), b.size() / 2, 16};
}

// Decodes little-endian signed 16-bit values so failures print numbers rather than raw bytes.
std::vector<int> values16(const QByteArray& b) {
    std::vector<int> v(b.size() / 2);
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = wire::readLE<int16_t>(b.constData() + 2 * i);
    }
    return v;
}

QByteArray bytes8(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) {
        b.append(static_cast<char>(v));
    }
    return b;
}

}  // namespace

TEST(Amplitude, GainTruncatesAndClamps) {
    QByteArray eight = bytes8({200, 128, 0, 100});
    amp::applyGain(span8(eight), amp::gainFromDb(6));
    // (200 - 128) * 1.995 = 143.6 -> 271, clamped; (0 - 128) * 1.995 clamps to 0;
    // (100 - 128) * 1.995 = -55.87 -> -55.
    EXPECT_EQ(eight, bytes8({255, 128, 0, 73}));

    QByteArray sixteen = samples16({-3, 3, 32767, -32768});
    // Halving truncates toward zero: -3 gives -1.5, which becomes -1, and 32767 gives 16383.5,
    // which becomes 16383.
    amp::applyGain(span16(sixteen), amp::gainFromPercent(50));
    EXPECT_EQ(values16(sixteen), (std::vector<int>{-1, 1, 16383, -16384}));

    QByteArray loud = samples16({20000, -20000});
    // Doubling gives ±40000, which clamps to the 16-bit limits.
    amp::applyGain(span16(loud), 2);
    EXPECT_EQ(values16(loud), (std::vector<int>{32767, -32768}));
}

TEST(Amplitude, DcRemovalSubtractsTheMeanRoundingHalvesToEven) {
    QByteArray s = samples16({10, 20, 30, 40});
    amp::removeDcOffset(span16(s));
    // The mean is 25, so 10 - 25 = -15 and so on; the mean is whole, so no rounding is involved.
    EXPECT_EQ(values16(s), (std::vector<int>{-15, -5, 5, 15}));

    QByteArray halves = samples16({0, 1});  // mean 0.5: -0.5 and 0.5 both round to 0
    amp::removeDcOffset(span16(halves));
    EXPECT_EQ(values16(halves), (std::vector<int>{0, 0}));

    QByteArray eight = bytes8({138, 148});  // signed 10 and 20, mean 15
    amp::removeDcOffset(span8(eight));
    // Signed -5 and 5 are stored as 128 - 5 and 128 + 5.
    EXPECT_EQ(eight, bytes8({123, 133}));
}

TEST(Amplitude, PeakNormalization) {
    QByteArray fullScale = bytes8({0, 128, 200});  // extreme signed -128: factor 1
    const QByteArray before = fullScale;
    EXPECT_TRUE(amp::normalizePeak(span8(fullScale)));
    EXPECT_EQ(fullScale, before);

    QByteArray half = bytes8({138, 192, 96});  // extreme signed 64: everything doubles
    EXPECT_TRUE(amp::normalizePeak(span8(half)));
    // Factor 2: signed 10 becomes 20 (148), 64 becomes 128 and clamps to 127 (255), and -32
    // becomes -64 (64).
    EXPECT_EQ(half, bytes8({148, 255, 64}));

    QByteArray quiet = samples16({-3, 1, 2});
    EXPECT_TRUE(amp::normalizePeak(span16(quiet)));
    // Peak 3 gives factor 32768 / 3 = 10922.67: -3 maps to -32768, 1 rounds to 10923 and 2
    // (21845.33) rounds to 21845.
    EXPECT_EQ(values16(quiet), (std::vector<int>{-32768, 10923, 21845}));
}

// The peak is found in blocks of samples at a time: the extreme must count
// wherever it sits, in a block or in the samples left over after the last one.
TEST(Amplitude, PeakFindsTheExtremeAnywhereInTheRun) {
    for (const int bits : {8, 16}) {
        const int lowest = bits == 8 ? -128 : -32768;
        const int highest = bits == 8 ? 127 : 32767;
        // The counts include both multiples of 16 and 64 and counts past them, so the extreme
        // falls both inside blocks and in the leftover samples.
        for (const int count : {1, 7, 16, 31, 64, 67}) {
            for (const int at : {0, count / 2, count - 1}) {
                for (const int extreme : {lowest, highest, 5}) {
                    std::vector<int> values(count);
                    for (int i = 0; i < count; ++i) {
                        values[i] = (i % 3) - 1;  // -1, 0, 1: quieter than every extreme
                    }
                    values[at] = extreme;
                    QByteArray b;
                    for (const int v : values) {
                        if (bits == 8) {
                            b.append(static_cast<char>(v + 128));
                        } else {
                            b += samples16({static_cast<int16_t>(v)});
                        }
                    }
                    const amp::Samples s = bits == 8 ? span8(b) : span16(b);
                    EXPECT_EQ(amp::peak(s), std::abs(extreme))
                        << bits << " bits, " << count << " samples, " << extreme << " at " << at;
                    // Counting values and taking their peak through the identity map must agree
                    // with the direct scan.
                    EXPECT_EQ(amp::peak(s), amp::ValueCounts(s).peakAfter(amp::SampleMap(bits)));
                }
            }
        }
    }
}

TEST(Amplitude, PeakNormalizationOfSilenceChangesNothing) {
    // Byte 128 is 8-bit silence and zero bytes are 16-bit silence.
    QByteArray silent8(50, static_cast<char>(128));
    const QByteArray before8 = silent8;
    EXPECT_FALSE(amp::normalizePeak(span8(silent8)));
    EXPECT_EQ(silent8, before8);
    QByteArray silent16(100, '\0');
    EXPECT_FALSE(amp::normalizePeak(span16(silent16)));
    EXPECT_EQ(silent16, QByteArray(100, '\0'));
}

TEST(Amplitude, RmsLevellerRaisesAQuietPassageByAtMostTheLimit) {
    std::vector<int16_t> square(6000);
    for (size_t i = 0; i < square.size(); ++i) {
        square[i] = (i % 2) ? 100 : -100;
    }
    QByteArray s = samples16(square);
    // The square wave's RMS is 100, and the reference is 0.25 × 32768 = 8192.
    ASSERT_TRUE(amp::normalizeRms(span16(s), 0.25L, 15));
    const std::vector<int> out = values16(s);
    // 8192 / 100 would be 81.9; 15 dB caps it at 5.623.
    for (size_t i = 0; i < out.size(); ++i) {
        // Each window spans i - 749 to i + 750, so only samples 749 through size - 752 have a full
        // window around them.
        const bool kept = i < 749 || i >= out.size() - 751;
        // 100 × 5.623 = 562.3, which rounds to 562.
        const int expected = kept ? square[i] : (square[i] > 0 ? 562 : -562);
        ASSERT_EQ(out[i], expected) << i;
    }
}

TEST(Amplitude, RmsLevellerMeasuresTheUnchangedSignal) {
    // A fixed seed keeps the run reproducible. The quiet first half hits the gain cap, while
    // windows over the loud half are measured from unchanged values.
    std::mt19937 random(7);
    std::vector<int16_t> in(4000);
    for (size_t i = 0; i < in.size(); ++i) {
        const int amplitude = i < 2000 ? 300 : 20000;
        in[i] =
            static_cast<int16_t>(std::uniform_int_distribution<int>(-amplitude, amplitude)(random));
    }
    QByteArray s = samples16(in);
    ASSERT_TRUE(amp::normalizeRms(span16(s), 0.25L, 15));
    const std::vector<int> out = values16(s);

    // A plain recomputation of every window from the original samples.
    const long double maxGain = std::pow(10.0L, 15.0L / 20);
    for (int i = 0; i < static_cast<int>(in.size()); ++i) {
        int expected = in[i];
        if (i >= 749 && i < static_cast<int>(in.size()) - 751) {
            int64_t sum = 0;
            for (int j = i - 749; j <= i + 750; ++j) {
                sum += int64_t{in[j]} * in[j];
            }
            const long double rms = std::sqrt(static_cast<long double>(sum) / 1500);
            // A silent window keeps gain 1 instead of dividing by zero.
            const long double gain = std::min(rms > 0 ? 8192 / rms : 1, maxGain);
            expected = static_cast<int>(
                std::clamp<long double>(std::nearbyint(in[i] * gain), -32768, 32767));
        }
        ASSERT_EQ(out[i], expected) << i;
    }
}

TEST(Amplitude, RmsLevellerNeedsMoreThanItsWindow) {
    // Exactly kRmsWindow samples are refused because the leveller needs more than its window.
    QByteArray exact(1500, static_cast<char>(140));
    const QByteArray before = exact;
    EXPECT_FALSE(amp::normalizeRms(span8(exact), 0.25L, 15));
    EXPECT_EQ(exact, before);

    // 0.25 × 128 = 32 is the 8-bit target, so signed 12 becomes 32, stored as 160.
    QByteArray one(1501, static_cast<char>(140));  // signed 12 everywhere: only sample 749 changes
    ASSERT_TRUE(amp::normalizeRms(span8(one), 0.25L, 15));
    for (int i = 0; i < one.size(); ++i) {
        // 32 / 12 = 2.67 is under the 15 dB limit: 12 * 2.67 = 32.
        ASSERT_EQ(static_cast<uint8_t>(one[i]), i == 749 ? 160 : 140) << i;
    }
}

TEST(Amplitude, ComposedMapsMatchTheEffectsOneAfterAnother) {
    QByteArray stepwise = samples16({-30000, -7, 0, 5, 1200, 32000});
    QByteArray composed = stepwise;
    amp::removeDcOffset(span16(stepwise));
    amp::applyGain(span16(stepwise), 1.7L);

    const amp::Samples range = span16(composed);
    // The counts are taken before any map is applied, so mean and peak describe the original
    // samples.
    const amp::ValueCounts counts(range);
    amp::dcOffsetMap(16, counts.mean()).then(amp::gainMap(16, 1.7L)).apply(range);
    EXPECT_EQ(composed, stepwise);
    // The counts still hold the original values, so the identity peak is 32000, not the post-gain
    // peak.
    EXPECT_EQ(counts.peakAfter(amp::SampleMap(16)), 32000);
}
