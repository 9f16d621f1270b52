#pragma once
// Amplitude effects on a run of mono samples, 8-bit unsigned or 16-bit signed.
// Every effect works on signed values (u - 128 for 8-bit) and clamps its results
// to the sample range.

#include <cstdint>
#include <vector>

namespace sonalet::amp {

// A run of `count` samples of `bits` (8 or 16) bits starting at `data`.
struct Samples {
    char* data = nullptr;
    int64_t count = 0;
    int bits = 8;
};

// Samples of the sliding window of the RMS leveller.
constexpr int kRmsWindow = 1500;

// An effect that gives each signed value one result, whatever its place: kept
// as a table of every possible value (256 or 65536), so a run is mapped through
// it in one cheap pass, piece by piece if need be.
class SampleMap {
public:
    // The identity map.
    explicit SampleMap(int bits);
    // Sets the result of each value v to f(v), clamped (NaN becomes 0).
    template <typename F>
    static SampleMap of(int bits, F f) {
        SampleMap m(bits);
        for (int v = -m.scale_; v < m.scale_; ++v) {
            m.table_[v + m.scale_] = clampResult(m.scale_, f(v));
        }
        return m;
    }
    int bits() const { return bits_; }
    int result(int value) const { return table_[value + scale_]; }
    // This map followed by `next`.
    SampleMap then(const SampleMap& next) const;
    void apply(Samples s) const;

private:
    static int clampResult(int scale, long double v);

    int bits_;
    int scale_;
    std::vector<int> table_;
};

// How often each signed value occurs in a run.
class ValueCounts {
public:
    explicit ValueCounts(Samples s);
    long double mean() const;
    // The largest absolute value the run holds after `map`.
    int peakAfter(const SampleMap& map) const;

private:
    int bits_;
    int scale_;
    int64_t total_ = 0;
    std::vector<int64_t> counts_;
};

// Subtracting the run's mean, rounded to nearest (halves to even).
SampleMap dcOffsetMap(int bits, long double mean);
// Multiplying by `gain`, truncated toward zero.
SampleMap gainMap(int bits, long double gain);
// Scaling a run whose largest absolute value is `peak` (> 0) to full scale
// (128 or 32768), rounded to nearest.
SampleMap peakMap(int bits, int peak);

// Subtracts the mean of the run from every sample.
void removeDcOffset(Samples s);

// Multiplies every signed value by `gain`, truncating toward zero.
void applyGain(Samples s, long double gain);

// The largest absolute signed value of the run.
int peak(Samples s);

// Scales the run so that its peak reaches full scale (128 or 32768).
// A silent run (peak 0) is left as it is; returns false then.
bool normalizePeak(Samples s);

// The sliding leveller: each sample, from the 750th to the 752nd before the end,
// is scaled so that the RMS of the 1500 samples around it (as they were before)
// reaches `referenceLevel` of full scale, but by no more than `maxGainDb`.
// Needs more than kRmsWindow samples; returns false, nothing changed, otherwise.
bool normalizeRms(Samples s, long double referenceLevel, long double maxGainDb);

// Gain factors of the level dialog's units.
long double gainFromDb(long double db);
long double gainFromPercent(long double percent);

}  // namespace sonalet::amp
