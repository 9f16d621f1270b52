#pragma once
// A one-line field that shows every value it takes whole: as wide as its longest value at
// its font, and, where it cannot be edited, showing its value from the first character (a
// greyed field cannot be scrolled) and the whole value as its tool tip where it shows a part.

class QComboBox;
class QLineEdit;
class QWidget;

namespace widgets {

// Whether the one-line field `edit` has less room than its text needs: it shows a part.
bool textCut(const QLineEdit& edit);

// From now on `field` is at least as wide as its longest value (its greatest length of
// the widest capital letter) at its font (a window too small for it scrolls), and shows its
// value from the start whenever it cannot be edited. Called once for a field.
void showLongestValue(QLineEdit& field);

// The same for a combo box of values at most `chars` long; its list opens as wide as its
// widest item.
void showLongestValue(QComboBox& box, int chars);

// For a field of a page that may be narrower than the field's longest value: from now on
// `field` (a one-line field or a combo box) takes the room the page gives it, from the
// width of `leastChars` characters up to that of its longest value of `chars`, and shows
// its value from the start whenever it cannot be edited, its whole value as its tool tip
// where it then shows a part.
void growToLongestValue(QWidget& field, int leastChars, int chars);

}  // namespace widgets
