/*
 * Changes the loudness of 8- or 16-bit PCM samples in place. Three of the effects are built as a
 * SampleMap, a lookup table giving the new value for every possible sample value; maps compose
 * with then() and are applied in one pass. ValueCounts holds a histogram, so the mean, or the peak
 * after a map, is found without touching the samples. peak and normalizeRms work on the samples
 * directly, normalizeRms with a sliding window of squared values. Null data, zero samples or
 * another width leave the samples untouched.
 */
#include "amplitude.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wire/byte_io.h"

namespace sonalet::amp {

namespace {

int fullScale(int bits) {
    return bits == 8 ? 128 : 32768;
}

// 8-bit samples are unsigned around 128, so byte 0 is -128 and byte 255 is 127. 16-bit samples are
// signed little-endian.
int valueAt(const Samples& s, int64_t i) {
    if (s.bits == 8) {
        return static_cast<int>(static_cast<uint8_t>(s.data[i])) - 128;
    }
    return wire::readLE<int16_t>(s.data + 2 * i);
}

void storeValue(const Samples& s, int64_t i, int v) {
    if (s.bits == 8) {
        s.data[i] = static_cast<char>(static_cast<uint8_t>(v + 128));
    } else {
        wire::writeLE<int16_t>(s.data + 2 * i, static_cast<int16_t>(v));
    }
}

// Rounds to nearest, halves to even, as the editor's arithmetic always has.
long double roundHalfEven(long double v) {
    // std::nearbyint follows the current floating-point rounding mode. Under the default mode, 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

bool usable(const Samples& s) {
    return s.data != nullptr && s.count > 0 && (s.bits == 8 || s.bits == 16);
}

}  // namespace

// ---- SampleMap ----

SampleMap::SampleMap(int bits)
    : bits_(bits == 16 ? 16 : 8), scale_(fullScale(bits_)), table_(2 * scale_) {
    // The table starts as the identity, indexed by value + scale, so at 8 bits entry 0 holds -128.
    for (int v = -scale_; v < scale_; ++v) {
        table_[v + scale_] = v;
    }
}

int SampleMap::clampResult(int scale, long double v) {
    // NaN becomes 0, and everything else is pinned to the sample range. For example, 200 at 8 bits
    // gives 127, and -40000 at 16 bits gives -32768.
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp<long double>(v, -scale, scale - 1));
}

SampleMap SampleMap::then(const SampleMap& next) const {
    SampleMap m(bits_);
    for (size_t i = 0; i < table_.size(); ++i) {
        // The composed map applies this map first, then next: its entry for v is next's result for
        // this map's value of v.
        m.table_[i] = next.result(table_[i]);
    }
    return m;
}

void SampleMap::apply(Samples s) const {
    // A map built for the other width does nothing.
    if (!usable(s) || s.bits != bits_) {
        return;
    }
    if (bits_ == 8) {
        uint8_t bytes[256];
        // The table is rebuilt as raw bytes on each call, so every 8-bit sample becomes one byte
        // lookup.
        for (int u = 0; u < 256; ++u) {
            bytes[u] = static_cast<uint8_t>(table_[u] + 128);  // index u is value u - 128
        }
        auto* p = reinterpret_cast<uint8_t*>(s.data);
        for (int64_t i = 0; i < s.count; ++i) {
            p[i] = bytes[p[i]];
        }
        return;
    }
    // Read through a local pointer: the sample stores could otherwise alias the
    // table's own fields, reloaded for every sample.
    const int* table = table_.data() + scale_;
    char* p = s.data;
    for (int64_t i = 0; i < s.count; ++i) {
        const int16_t v = wire::readLE<int16_t>(p + 2 * i);
        wire::writeLE<int16_t>(p + 2 * i, static_cast<int16_t>(table[v]));
    }
}

// ---- ValueCounts ----

ValueCounts::ValueCounts(Samples s)
    : bits_(s.bits == 16 ? 16 : 8), scale_(fullScale(bits_)), counts_(2 * scale_) {
    // Unusable input leaves every count and the total at zero, so mean() returns 0.
    if (!usable(s)) {
        return;
    }
    total_ = s.count;
    for (int64_t i = 0; i < s.count; ++i) {
        ++counts_[valueAt(s, i) + scale_];
    }
}

long double ValueCounts::mean() const {
    if (total_ == 0) {
        return 0;
    }
    long double sum = 0;
    for (int v = -scale_; v < scale_; ++v) {
        sum += static_cast<long double>(counts_[v + scale_]) * v;
    }
    return sum / total_;
}

// Gives the peak a map would produce before the map is applied. Only values that occur count, and
// with no samples the result is 0.
int ValueCounts::peakAfter(const SampleMap& map) const {
    int top = 0;
    for (int v = -scale_; v < scale_; ++v) {
        if (counts_[v + scale_] > 0) {
            top = std::max(top, std::abs(map.result(v)));
        }
    }
    return top;
}

// ---- the effects ----

SampleMap dcOffsetMap(int bits, long double mean) {
    return SampleMap::of(bits, [mean](int v) { return roundHalfEven(v - mean); });
}

SampleMap gainMap(int bits, long double gain) {
    // Truncates toward zero: 7.5 and -7.5 become 7 and -7.
    return SampleMap::of(bits, [gain](int v) { return std::trunc(v * gain); });
}

SampleMap peakMap(int bits, int peak) {
    // A peak of 64 at 8 bits gives a factor of 2, so a sample at the peak scales to the full scale
    // of 128. A peak of 0 is treated as 1.
    const long double factor = static_cast<long double>(fullScale(bits)) / std::max(peak, 1);
    return SampleMap::of(bits, [factor](int v) { return roundHalfEven(v * factor); });
}

void removeDcOffset(Samples s) {
    if (usable(s)) {
        dcOffsetMap(s.bits, ValueCounts(s).mean()).apply(s);
    }
}

void applyGain(Samples s, long double gain) {
    if (usable(s)) {
        gainMap(s.bits, gain).apply(s);
    }
}

int peak(Samples s) {
    if (!usable(s)) {
        return 0;
    }
    // The lowest and the highest value, in one plain pass the compiler vectorises.
    if (s.bits == 8) {
        const auto* p = reinterpret_cast<const uint8_t*>(s.data);
        uint8_t lo = UINT8_MAX;
        uint8_t hi = 0;
        for (int64_t i = 0; i < s.count; ++i) {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        // Bytes 100 and 200 give max(28, 72) = 72, and byte 0 gives a peak of 128.
        return std::max(128 - lo, hi - 128);
    }
    int16_t lo = INT16_MAX;
    int16_t hi = INT16_MIN;
    for (int64_t i = 0; i < s.count; ++i) {
        const int16_t v = wire::readLE<int16_t>(s.data + 2 * i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Widening to int keeps -(-32768) = 32768 representable.
    return std::max(-int{lo}, int{hi});
}

bool normalizePeak(Samples s) {
    const int top = peak(s);
    // Silence, or unusable input, has peak 0 and is left alone, and the call returns false.
    if (top == 0) {
        return false;
    }
    peakMap(s.bits, top).apply(s);
    return true;
}

bool normalizeRms(Samples s, long double referenceLevel, long double maxGainDb) {
    if (!usable(s) || s.count <= kRmsWindow) {
        return false;
    }
    const int scale = fullScale(s.bits);
    // For example, a reference of 0.25 at 16 bits targets 8192, so a window RMS of 4096 asks for
    // gain 2, capped at gainFromDb(maxGainDb).
    const long double target = referenceLevel * scale;
    const long double maxGain = gainFromDb(maxGainDb);
    // Squares of the window's unchanged values, in a ring, with their running sum.
    std::vector<int32_t> ring(kRmsWindow);
    int64_t sum = 0;
    for (int k = 0; k < kRmsWindow; ++k) {
        const int v = valueAt(s, k);
        // A 16-bit square is at most 2^30, which fits in int32.
        ring[k] = v * v;
        sum += ring[k];
    }
    for (int64_t pos = kRmsWindow, k = 0; pos < s.count; ++pos, ++k) {
        const long double rms = std::sqrt(static_cast<long double>(sum) / kRmsWindow);
        // A silent window keeps gain 1.
        long double gain = rms > 0 ? target / rms : 1;
        gain = std::min(gain, maxGain);
        const int64_t middle = pos - 751;
        // The square of sample `pos` enters before `pos` itself is changed.
        const int v = valueAt(s, pos);
        // k counts from 0 while pos counts from kRmsWindow, so the slot replaced always holds the
        // oldest square in the window.
        const int slot = static_cast<int>(k % kRmsWindow);
        sum -= ring[slot];
        ring[slot] = v * v;
        sum += ring[slot];
        const long double scaled = roundHalfEven(valueAt(s, middle) * gain);
        storeValue(s, middle, static_cast<int>(std::clamp<long double>(scaled, -scale, scale - 1)));
    }
    return true;
}

long double gainFromDb(long double db) {
    // 20 dB gives 10, and 6 dB about 2.
    return std::pow(10.0L, db / 20);
}

long double gainFromPercent(long double percent) {
    // 150 percent gives 1.5.
    return percent / 100;
}

}  // namespace sonalet::amp
