#include "amplitude.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wire/byte_io.h"

namespace sonalet::amp {

namespace {

int fullScale(const Samples& s) {
    return s.bits == 8 ? 128 : 32768;
}

int valueAt(const Samples& s, int64_t i) {
    if (s.bits == 8) {
        return static_cast<int>(static_cast<uint8_t>(s.data[i])) - 128;
    }
    return wire::readLE<int16_t>(s.data + 2 * i);
}

// Stores a signed value, clamped to the sample range.
void store(const Samples& s, int64_t i, long double value) {
    const int scale = fullScale(s);
    if (std::isnan(value)) {
        value = 0;
    }
    const long double clamped = std::clamp<long double>(value, -scale, scale - 1);
    const int v = static_cast<int>(clamped);
    if (s.bits == 8) {
        s.data[i] = static_cast<char>(static_cast<uint8_t>(v + 128));
    } else {
        wire::writeLE<int16_t>(s.data + 2 * i, static_cast<int16_t>(v));
    }
}

// Rounds to nearest, halves to even, as the original editor's arithmetic did.
long double roundHalfEven(long double v) {
    return std::nearbyint(v);
}

bool usable(const Samples& s) {
    return s.data != nullptr && s.count > 0 && (s.bits == 8 || s.bits == 16);
}

// Replaces every sample by f(its signed value), clamped. A sample has at most
// 65536 values, so f is computed once per value into a table and the run is
// mapped through it: the same results at a fraction of the cost.
template <typename F>
void mapValues(const Samples& s, F f) {
    const int scale = fullScale(s);
    std::vector<char> table(2 * scale * (s.bits / 8));
    Samples t{table.data(), 2 * scale, s.bits};
    for (int v = -scale; v < scale; ++v) {
        store(t, v + scale, f(v));
    }
    if (s.bits == 8) {
        auto* p = reinterpret_cast<uint8_t*>(s.data);
        const auto* map = reinterpret_cast<const uint8_t*>(table.data());
        for (int64_t i = 0; i < s.count; ++i) {
            p[i] = map[p[i]];  // the unsigned byte is the signed value + 128
        }
    } else {
        for (int64_t i = 0; i < s.count; ++i) {
            const int v = wire::readLE<int16_t>(s.data + 2 * i);
            std::memcpy(s.data + 2 * i, table.data() + 2 * (v + scale), 2);
        }
    }
}

}  // namespace

void removeDcOffset(Samples s) {
    if (!usable(s)) {
        return;
    }
    long double sum = 0;
    for (int64_t i = 0; i < s.count; ++i) {
        sum += valueAt(s, i);
    }
    const long double mean = sum / s.count;
    mapValues(s, [mean](int v) { return roundHalfEven(v - mean); });
}

void applyGain(Samples s, long double gain) {
    if (!usable(s)) {
        return;
    }
    mapValues(s, [gain](int v) { return std::trunc(v * gain); });
}

int peak(Samples s) {
    if (!usable(s)) {
        return 0;
    }
    int top = 0;
    for (int64_t i = 0; i < s.count; ++i) {
        top = std::max(top, std::abs(valueAt(s, i)));
    }
    return top;
}

bool normalizePeak(Samples s) {
    const int top = peak(s);
    if (top == 0) {
        return false;
    }
    const long double factor = static_cast<long double>(fullScale(s)) / top;
    mapValues(s, [factor](int v) { return roundHalfEven(v * factor); });
    return true;
}

bool normalizeRms(Samples s, long double referenceLevel, long double maxGainDb) {
    if (!usable(s) || s.count <= kRmsWindow) {
        return false;
    }
    const long double target = referenceLevel * fullScale(s);
    const long double maxGain = gainFromDb(maxGainDb);
    // Squares of the window's unchanged values, in a ring, with their running sum.
    std::vector<int32_t> ring(kRmsWindow);
    int64_t sum = 0;
    for (int k = 0; k < kRmsWindow; ++k) {
        const int v = valueAt(s, k);
        ring[k] = v * v;
        sum += ring[k];
    }
    for (int64_t pos = kRmsWindow, k = 0; pos < s.count; ++pos, ++k) {
        const long double rms = std::sqrt(static_cast<long double>(sum) / kRmsWindow);
        long double gain = rms > 0 ? target / rms : 1;
        gain = std::min(gain, maxGain);
        const int64_t middle = pos - 751;
        // The square of sample `pos` enters before `pos` itself is changed.
        const int v = valueAt(s, pos);
        const int slot = static_cast<int>(k % kRmsWindow);
        sum -= ring[slot];
        ring[slot] = v * v;
        sum += ring[slot];
        store(s, middle, roundHalfEven(valueAt(s, middle) * gain));
    }
    return true;
}

long double gainFromDb(long double db) {
    return std::pow(10.0L, db / 20);
}

long double gainFromPercent(long double percent) {
    return percent / 100;
}

}  // namespace sonalet::amp
