#include "channel/gain_control.h"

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

TEST(GainControl, LookAheadDelaysByOneWindowAndTheFlushPlaysTheLastSamples) {
    // A whole message as the player reads it: first block, look-ahead, the rest in blocks.
    const std::vector<int16_t> message = sine(11025 * 3 + 2000, 3000);
    std::vector<int16_t> out;
    GainControl agc;
    std::vector<int16_t> first(message.begin(), message.begin() + 11025);
    agc.start(true, std::vector<int16_t>(message.begin() + 11025, message.begin() + 12525));
    ASSERT_EQ(agc.NormalizeBlock(first, true), 0);
    out.insert(out.end(), first.begin(), first.end());
    size_t pos = 12525;
    while (pos < message.size()) {
        const size_t n = std::min<size_t>(11025, message.size() - pos);
        std::vector<int16_t> block(message.begin() + pos, message.begin() + pos + n);
        pos += n;
        if (agc.NormalizeBlock(block, false) == -1) {
            // the last 500 samples: too few for a window, they follow the held ones
            agc.applyLastGain(block);
            const std::vector<int16_t> held = agc.flush();
            out.insert(out.end(), held.begin(), held.end());
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    ASSERT_EQ(out.size(), message.size());  // nothing lost, nothing repeated
    // A steady tone at 3000 peak is scaled by one gain throughout: the shape survives.
    const double gain = 8192 / (3000 / std::sqrt(2.0));
    for (size_t i = 750; i < out.size(); i += 997) {
        EXPECT_NEAR(out[i], message[i] * gain, 0.02 * 32768) << i;
    }
}

}  // namespace
