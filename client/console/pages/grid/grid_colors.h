#pragma once
// Colours shared by the list pages' grids.

#include <QColor>

namespace gridcolors {

// The background of every second data row: a pale yellow.
inline const QColor kAlternateRow{0xFF, 0xFF, 0xE0};
// The text of a channel whose device is disconnected, or of an inactive schedule.
inline const QColor kGreyText{0x80, 0x80, 0x80};

}  // namespace gridcolors
