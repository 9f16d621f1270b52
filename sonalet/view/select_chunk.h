#pragma once
// The values of the "Выделить участок" dialog: a bound as hours, minutes,
// seconds and milliseconds or as a sample number, and what "ОК" selects.

#include <cstdint>
#include <utility>

namespace sonalet::view {

struct TimeFields {
    int64_t hours = 0;
    int minutes = 0;
    int seconds = 0;
    int ms = 0;
};

// The fields the dialog shows for `sample` at `rate`, in whole milliseconds.
TimeFields timeFieldsOf(int64_t sample, uint32_t rate);
// Trunc((h x 3600 + m x 60 + s + ms / 1000) x rate).
int64_t sampleOfTime(const TimeFields& t, uint32_t rate);
// Each bound cut to the last sample, the two swapped when the end comes first.
std::pair<int64_t, int64_t> chunkBounds(int64_t start, int64_t end, int64_t sampleCount);

}  // namespace sonalet::view
