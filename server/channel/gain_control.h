#pragma once
// Automatic gain control for voice messages: every 16-bit sample is scaled by the gain that
// brings the RMS of the 1500 samples centred on it to 8192, never by more than +15 dB, with
// the block's DC offset removed. With look-ahead the stream is processed 1500 samples late;
// flush() gives the delayed samples at the end, so a message plays to its last sample.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GainControl {
public:
    static constexpr int kWindow = 1500;
    static constexpr int kCentre = 750;
    static constexpr double kTargetRms = 8192;
    static const double kMaxGain;  // 10^0.75, +15 dB

    // Starts a message; with look-ahead, `nextSamples` are the 1500 samples that follow the
    // first block.
    void start(bool lookAhead, const std::vector<int16_t>& nextSamples = {});

    // Scales a block of samples in place: 0, or -1 when the block holds 1500 samples or
    // fewer (then nothing changes), -2 when a square root failed.
    int NormalizeBlock(std::vector<int16_t>& block, bool firstBlock);

    // The samples still held back by the look-ahead, scaled; empties the delay.
    std::vector<int16_t> flush();
    // Scales samples from `from` on by the last gain (a last block too small for a window).
    void applyLastGain(std::vector<int16_t>& samples, std::size_t from = 0) const;

    bool lookAhead() const { return lookAhead_; }

private:
    enum Mode { kBlock = 0, kBlockEnd = 1, kTail = 2 };
    void step(Mode mode, int j, const int16_t* source, int offset, int16_t* target, int n);
    static int16_t clamp16(int64_t v);

    std::array<int32_t, kWindow> window_{};
    int index_ = 0;
    long double sum_ = 0;
    int32_t mean_ = 0;
    double lastGain_ = 1;
    bool lookAhead_ = false;
    bool failed_ = false;
    std::vector<int16_t> carried_;  // the look-ahead: samples after the last block
};
