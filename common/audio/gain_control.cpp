/*
 * Implements the gain control with a sliding window of 1500 squared, DC-removed samples whose
 * running sum gives the RMS for each scaled sample. NormalizeBlock takes the block's rounded mean
 * as the DC offset. On a first block it primes the window from the block's first 1500 samples; on
 * later blocks with look-ahead it shifts the block 1500 samples later and puts the carried samples
 * in front. step() then scales the sample 750 behind the newest window entry and slides the window
 * by one. finishMessage() and flush() empty the delay at the message's end.
 */
#include "audio/gain_control.h"

#include <algorithm>
#include <cmath>
#include <numeric>

const double GainControl::kMaxGain = GainControl::maxGainForDb(15);

double GainControl::maxGainForDb(double db) {
    return std::sqrt(std::pow(10.0, db / 10));
}

int16_t GainControl::clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

void GainControl::start(bool lookAhead, std::span<const int16_t> nextSamples) {
    // Look-ahead needs exactly one window of following samples; with any other count it is off and
    // nothing is carried.
    lookAhead_ = lookAhead && nextSamples.size() == kWindow;
    carried_.assign(nextSamples.begin(), lookAhead_ ? nextSamples.end() : nextSamples.begin());
    index_ = 0;
    sum_ = 0;
    lastGain_ = 1;
}

void GainControl::step(Mode mode, int j, const int16_t* source, int offset, int16_t* target,
                       int n) {
    long double rms = std::sqrt(sum_ / kWindow);
    // A non-finite RMS falls back to the target, which gives gain 1 for this sample and marks the
    // block so it returns -2.
    if (!std::isfinite(static_cast<double>(rms))) {
        rms = kTargetRms;
        failed_ = true;
    }
    // Silence (RMS 0) keeps gain 1; otherwise the gain is 8192 / RMS, capped. For example, RMS
    // 1000 gives 8.192, cut to about 5.6234 by the default cap.
    double gain = rms > 0 ? static_cast<double>(kTargetRms / rms) : 1.0;
    gain = std::min(gain, maxGain_);
    lastGain_ = gain;
    // kBlock writes 750 behind j, kBlockEnd writes the block's last 750 positions (n - 750 + j),
    // and kTail writes position j of the carried samples.
    const int at = mode == kBlock ? j - kCentre : (mode == kBlockEnd ? n - kCentre + j : j);
    // Halves round to even, as the original arithmetic does.
    target[at] = clamp16(static_cast<int64_t>(std::nearbyint((target[at] - mean_) * gain)));
    sum_ -= window_[index_];
    // The difference is clamped to 16 bits before squaring, so each window entry is at most 32768
    // squared, which fits in int32_t.
    const int64_t d = clamp16(static_cast<int64_t>(source[offset + j]) - mean_);
    window_[index_] = static_cast<int32_t>(d * d);
    sum_ += window_[index_];
    index_ = (index_ + 1) % kWindow;
}

int GainControl::NormalizeBlock(std::span<int16_t> block, bool firstBlock) {
    const int n = static_cast<int>(block.size());
    if (n <= kWindow) {
        return -1;
    }
    failed_ = false;
    const int64_t total = std::accumulate(block.begin(), block.end(), int64_t{0});
    mean_ = static_cast<int32_t>(std::nearbyint(static_cast<double>(total) / n));
    if (firstBlock) {
        sum_ = 0;
        // The scaling loop starts at j = 1500, so positions 0 to 749 of a first block stay as they
        // came.
        for (int j = 0; j < kWindow; ++j) {
            const int64_t d = clamp16(static_cast<int64_t>(block[j]) - mean_);
            window_[j] = static_cast<int32_t>(d * d);
            sum_ += window_[j];
        }
        index_ = 0;
    } else if (lookAhead_) {
        // Delay the stream by one window: the carried samples go in front, the block's last
        // ones are carried to the next block.
        next_.assign(block.end() - kWindow, block.end());
        // The block's first n - 1500 samples move to its end and the carried 1500 fill the front,
        // while its own last 1500 become the next carry.
        std::move_backward(block.begin(), block.end() - kWindow, block.end());
        std::copy(carried_.begin(), carried_.end(), block.begin());
        carried_.swap(next_);
    }
    if (!scaling()) {
        return 0;
    }
    for (int j = kWindow; j < n; ++j) {
        step(kBlock, j, block.data(), 0, block.data(), n);
    }
    if (lookAhead_) {
        // The block's last 750 positions are scaled with windows that reach into the carry, and
        // then the carry's first 750 are scaled too. Only the carry's last 750 wait for flush.
        for (int j = 0; j < kCentre; ++j) {
            step(kBlockEnd, j, carried_.data(), 0, block.data(), n);
        }
        for (int j = 0; j < kCentre; ++j) {
            step(kTail, j, carried_.data(), kCentre, carried_.data(), n);
        }
    }
    return failed_ ? -2 : 0;
}

void GainControl::finishMessage(std::vector<int16_t>& lastBlock, int result) {
    if (!lookAhead_) {
        return;
    }
    const std::vector<int16_t> held = flush();
    // -1 means the block was too short and untouched: it takes the last gain, and the held
    // samples, which come earlier in the stream, go before it. Otherwise the block was shifted and
    // the held samples follow it.
    if (result != -1) {
        lastBlock.insert(lastBlock.end(), held.begin(), held.end());
    } else {
        applyLastGain(lastBlock);
        lastBlock.insert(lastBlock.begin(), held.begin(), held.end());
    }
}

std::vector<int16_t> GainControl::flush() {
    std::vector<int16_t> out;
    out.swap(carried_);
    // The first half was scaled with the block before; the rest takes the last gain.
    applyLastGain(out, kCentre);
    // With look-ahead off, a later finishMessage returns at once and the next non-first block is
    // not shifted.
    lookAhead_ = false;
    return out;
}

void GainControl::applyLastGain(std::span<int16_t> samples, std::size_t from) const {
    if (!scaling()) {
        return;
    }
    for (size_t j = from; j < samples.size(); ++j) {
        samples[j] =
            clamp16(static_cast<int64_t>(std::nearbyint((samples[j] - mean_) * lastGain_)));
    }
}
