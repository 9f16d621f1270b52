#pragma once
// The pictures of the channel page, drawn here: line states in the channel grid,
// a schedule's active mark, and the icons of its tool bar and schedule buttons.

#include <QIcon>
#include <QPixmap>

namespace pictures {

// Size of a line-state picture; the channel grid's rows are this high.
inline constexpr int kLineStateSize = 32;
// Size of an active or inactive mark in the schedule grid.
inline constexpr int kMarkSize = 16;

// 0 no line, 1 handset down, 2 handset up, 3 state undetermined; a null pixmap
// for any other value.
QPixmap lineState(int state);
// The schedule grid's "Да" and "Нет".
QPixmap activeMark(bool on);

QIcon linkIcon();
QIcon showInactiveIcon();
QIcon addIcon();
QIcon editIcon();
QIcon deleteIcon();

}  // namespace pictures
