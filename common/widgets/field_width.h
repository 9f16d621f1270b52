#pragma once
// A one-line field of a dialog that shows every value it takes whole: as wide as its
// longest value at its font, and, where it cannot be edited, showing its value from
// the first character (a greyed field cannot be scrolled).

class QLineEdit;

namespace widgets {

// From now on `field` is at least as wide as its longest value (its greatest length of
// the widest capital letter) at its font, within two thirds of the screen, and shows its
// value from the start whenever it cannot be edited. Called once for a field.
void showLongestValue(QLineEdit& field);

}  // namespace widgets
