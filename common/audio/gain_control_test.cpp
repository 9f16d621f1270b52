#include "audio/gain_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

std::vector<int16_t> sine(int n, double amplitude, int offset = 0, int phase = 0) {
    std::vector<int16_t> v(n);
    for (int i = 0; i < n; ++i) {
        v[i] = static_cast<int16_t>(std::lround(amplitude * std::sin((i + phase) * 0.3)) + offset);
    }
    return v;
}

double rms(const std::vector<int16_t>& v, int from, int to) {
    double s = 0;
    for (int i = from; i < to; ++i) {
        s += double(v[i]) * v[i];
    }
    return std::sqrt(s / (to - from));
}

TEST(GainControl, SilenceComesOutAsZerosAndSmallBlocksAreLeftAlone) {
    GainControl agc;
    agc.start(false);
    std::vector<int16_t> block(11025, 100);
    EXPECT_EQ(agc.NormalizeBlock(block, true), 0);
    for (int i = 750; i < 11025 - 750; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    EXPECT_EQ(block[0], 100);  // without look-ahead the first half window is not reached
    std::vector<int16_t> small(1500, 7);
    EXPECT_EQ(agc.NormalizeBlock(small, false), -1);
    EXPECT_EQ(small, std::vector<int16_t>(1500, 7));
}

TEST(GainControl, LoudIsAttenuatedQuietIsBoostedAtMostFifteenDecibels) {
    struct Case {
        double amplitude;
        double expectedRms;
    } cases[] = {
        {30000, 8192},                         // loud: brought down to the target
        {4000, 8192},                          // a little quiet: brought up to the target
        {100, 100 / std::sqrt(2.0) * 5.6234},  // very quiet: at most +15 dB
    };
    for (const Case& c : cases) {
        GainControl agc;
        agc.start(false);
        std::vector<int16_t> block = sine(11025, c.amplitude, 50);
        EXPECT_EQ(agc.NormalizeBlock(block, true), 0);
        EXPECT_NEAR(rms(block, 2000, 9000), c.expectedRms, c.expectedRms * 0.02) << c.amplitude;
    }
    EXPECT_NEAR(GainControl::kMaxGain, 5.6234, 1e-4);
}

// A whole message as a player reads it: a first block, the look-ahead, the rest in blocks,
// and the held samples put into the last block.
std::vector<int16_t> playThrough(GainControl& agc, const std::vector<int16_t>& message,
                                 size_t blockSize) {
    std::vector<int16_t> out;
    std::vector<int16_t> first(message.begin(), message.begin() + blockSize);
    agc.start(true, std::span<const int16_t>(message).subspan(blockSize, GainControl::kWindow));
    EXPECT_EQ(agc.NormalizeBlock(first, true), 0);
    out.insert(out.end(), first.begin(), first.end());
    size_t pos = blockSize + GainControl::kWindow;
    while (pos < message.size()) {
        const size_t n = std::min(blockSize, message.size() - pos);
        std::vector<int16_t> block(message.begin() + pos, message.begin() + pos + n);
        pos += n;
        const int result = agc.NormalizeBlock(block, false);
        if (pos == message.size()) {
            agc.finishMessage(block, result);
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(GainControl, LookAheadDelaysByOneWindowAndTheLastSamplesArePlayed) {
    // Last blocks of 500 samples (too few for a window: the held samples go before them)
    // and of a whole block (the held samples follow it).
    for (const int length : {11025 * 3 + 2000, 11025 * 3 + 1500}) {
        const std::vector<int16_t> message = sine(length, 3000);
        GainControl agc;
        const std::vector<int16_t> out = playThrough(agc, message, 11025);
        ASSERT_EQ(out.size(), message.size()) << length;  // nothing lost, nothing repeated
        // A steady tone at 3000 peak is scaled by one gain throughout: the shape survives.
        const double gain = 8192 / (3000 / std::sqrt(2.0));
        for (size_t i = 750; i < out.size(); i += 997) {
            EXPECT_NEAR(out[i], message[i] * gain, 0.02 * 32768) << length << " " << i;
        }
        EXPECT_NEAR(out.back(), message.back() * gain, 0.02 * 32768) << length;
    }
}

TEST(GainControl, TheLimitFollowsTheDecibelsAndZeroDecibelsLeavesTheSamplesAlone) {
    struct Case {
        double db;
        double maxGain;
    } cases[] = {{0, 1}, {15, 5.6234}, {30, 31.6228}, {40, 100}};
    for (const Case& c : cases) {
        EXPECT_NEAR(GainControl::maxGainForDb(c.db), c.maxGain, 1e-4) << c.db;
    }
    // A very quiet tone is boosted by the limit, here +30 dB.
    GainControl loud(GainControl::maxGainForDb(30));
    loud.start(false);
    std::vector<int16_t> block = sine(11025, 50);
    ASSERT_EQ(loud.NormalizeBlock(block, true), 0);
    EXPECT_NEAR(rms(block, 2000, 9000), 50 / std::sqrt(2.0) * 31.6228, 50);

    // Off: the stream, DC offset included, comes out as it went in, still whole.
    const std::vector<int16_t> message = sine(11025 * 2 + 700, 20000, 300);
    GainControl off(GainControl::maxGainForDb(0));
    EXPECT_EQ(playThrough(off, message, 8192), message);
}

}  // namespace
