#pragma once
// Automatic gain control for voice messages, shared by the service's playback on a line and
// the console's player: every 16-bit sample is scaled by the gain that brings the RMS of the
// 1500 samples centred on it to 8192, never by more than the maximum gain, with the block's
// DC offset removed. With look-ahead the stream is processed 1500 samples late;
// finishMessage() puts the delayed samples into the last block, so a message plays to its
// last sample.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class GainControl {
public:
    static constexpr int kWindow = 1500;
    static constexpr int kCentre = 750;
    static constexpr double kTargetRms = 8192;
    static const double kMaxGain;  // the service's limit: 10^0.75, +15 dB

    // 10^(db / 20), computed as the square root of 10^(db / 10): 1 for 0 dB.
    static double maxGainForDb(double db);

    explicit GainControl(double maxGain = kMaxGain) : maxGain_(maxGain) {}

    // A maximum gain of exactly 1 switches the scaling off: samples (and their DC offset)
    // stay as they are, while the window set-up and the look-ahead delay still take place.
    void setMaxGain(double maxGain) { maxGain_ = maxGain; }
    double maxGain() const { return maxGain_; }

    // Starts a message; with look-ahead, `nextSamples` are the 1500 samples that follow the
    // first block.
    void start(bool lookAhead, std::span<const int16_t> nextSamples = {});

    // Scales a block of samples in place: 0, or -1 when the block holds 1500 samples or
    // fewer (then nothing changes), -2 when a square root failed.
    int NormalizeBlock(std::span<int16_t> block, bool firstBlock);

    // The last block of a message, after NormalizeBlock gave `result`: the samples the
    // look-ahead still holds go in their place, after a block it moved on, before one too
    // small for the window (which takes the last gain). Nothing to do without look-ahead.
    void finishMessage(std::vector<int16_t>& lastBlock, int result);

    // The samples still held back by the look-ahead, scaled; empties the delay.
    std::vector<int16_t> flush();
    // Scales samples from `from` on by the last gain (a last block too small for a window).
    void applyLastGain(std::span<int16_t> samples, std::size_t from = 0) const;

    bool lookAhead() const { return lookAhead_; }
    // The running sum of the window (shown when a square root fails).
    long double runningSum() const { return sum_; }

private:
    enum Mode { kBlock = 0, kBlockEnd = 1, kTail = 2 };
    void step(Mode mode, int j, const int16_t* source, int offset, int16_t* target, int n);
    bool scaling() const { return maxGain_ != 1.0; }
    static int16_t clamp16(int64_t v);

    double maxGain_;
    std::array<int32_t, kWindow> window_{};
    int index_ = 0;
    long double sum_ = 0;
    int32_t mean_ = 0;
    double lastGain_ = 1;
    bool lookAhead_ = false;
    bool failed_ = false;
    std::vector<int16_t> carried_;  // the look-ahead: samples after the last block
    std::vector<int16_t> next_;     // the block's last samples on their way to carried_
};
