/*
 * Converts between sample numbers and the dialog's time fields, both in integer arithmetic that
 * truncates toward zero, and orders and clamps a chosen pair of bounds.
 */
#include "select_chunk.h"

#include <algorithm>

namespace sonalet::view {

TimeFields timeFieldsOf(int64_t sample, uint32_t rate) {
    TimeFields t;
    if (rate == 0 || sample < 0) {
        // A zero rate or a negative sample yields all-zero fields.
        return t;
    }
    const int64_t ms = sample * 1000 / rate;
    const int64_t s = sample / rate;
    t.ms = static_cast<int>(ms % 1000);
    t.seconds = static_cast<int>(s % 60);
    t.minutes = static_cast<int>(s / 60 % 60);
    t.hours = s / 3600;
    return t;
}

int64_t sampleOfTime(const TimeFields& t, uint32_t rate) {
    const int64_t ms = ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 1000 + t.ms;
    return ms * rate / 1000;
}

std::pair<int64_t, int64_t> chunkBounds(int64_t start, int64_t end, int64_t sampleCount) {
    // An empty sound clamps both bounds to 0.
    const int64_t last = std::max<int64_t>(sampleCount - 1, 0);
    start = std::min(start, last);
    end = std::min(end, last);
    if (end < start) {
        std::swap(start, end);
    }
    return {start, end};
}

}  // namespace sonalet::view
