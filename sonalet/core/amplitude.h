#pragma once
// Amplitude effects on a run of mono samples, 8-bit unsigned or 16-bit signed.
// Every effect works on signed values (u - 128 for 8-bit) and clamps its results
// to the sample range.

#include <cstdint>

namespace sonalet::amp {

// A run of `count` samples of `bits` (8 or 16) bits starting at `data`.
struct Samples {
    char* data = nullptr;
    int64_t count = 0;
    int bits = 8;
};

// Samples of the sliding window of the RMS leveller.
constexpr int kRmsWindow = 1500;

// Subtracts the mean of the run from every sample (rounded to nearest).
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
