#pragma once
// Small routines of the console's look: its version text, the gradient of
// header strips and where a hint window goes.

#include <QRect>
#include <QString>
#include <cstdint>

namespace look {

// The console's version: "major.minor" when `shortForm`, else all four parts.
QString versionText(bool shortForm);
// The same for a given four-part version text.
QString versionText(const QString& fullVersion, bool shortForm);

// x rounded up: the integer part, plus 1 when the fraction is above 0.
int ceilUp(double x);

// Colour of step i of n of a gradient from `from` to `to` (0xRRGGBB).
uint32_t gradientStep(uint32_t from, uint32_t to, int i, int n);

// A hint rect that would end less than 10 pixels from the screen's right edge
// is moved left so that it ends 10 pixels from it.
QRect keepHintOnScreen(QRect rect, int screenWidth);

// Where a hint of `size` (no larger than `screen`) shown for the mouse at `mouse` goes on a
// screen whose room for windows is `screen`: below and right of the mouse, at `mouse` + (2, 20);
// moved left where it would end less than 10 pixels from the screen's right edge, above the
// mouse where it would run past the bottom, and never past the left or top edge.
QRect placeHint(QPoint mouse, QSize size, const QRect& screen);

}  // namespace look
