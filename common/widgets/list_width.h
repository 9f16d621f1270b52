#pragma once
// A list as wide as its longest item, so that a dialog built round it shows every
// name whole, within the screen; and the list of a combo box that opens as wide.

class QAbstractItemView;
class QComboBox;

namespace widgets {

// Makes `list` at least as wide as its widest item with a vertical scroll bar beside,
// but no wider than three quarters of the screen it is on (past that it scrolls).
// Called again whenever the items change.
void widenToItems(QAbstractItemView& list);

// From now on the list of `box` opens as wide as its widest item, within the screen's
// width, however narrow the box itself is. An item wider than the screen, and the box where it
// shows its current item shortened, give the whole text as a tool tip.
void openListWhole(QComboBox& box);

}  // namespace widgets
