#pragma once
// Positions as the editor shows them: sample numbers, or times of the form
// h:m:s.mmm where hours and minutes appear only when they are not zero.

#include <QString>
#include <cstdint>

namespace sonalet::view {

// FormatPosition: the time of `sample` at `rate`, in whole milliseconds cut
// toward zero and computed in integers, so 0.250 never shows as 0.249.
// Hours are not wrapped at a day. "0.250", "5.020", "1:5.000", "1:0:5.000".
QString formatPosition(int64_t sample, uint32_t rate);

// A position or a length as text: a plain number, or formatPosition.
QString positionText(int64_t sample, uint32_t rate, bool inSamples);

}  // namespace sonalet::view
