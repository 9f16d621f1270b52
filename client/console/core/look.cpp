/*
 * Builds the console's version text, rounds a fraction up, steps a colour gradient one channel at
 * a time, and places a hint window beside the mouse inside the screen's room for windows.
 * gradientStep uses ceilUp for each channel's offset. placeHint moves the rect into coordinates
 * that start at that screen's left edge, so keepHintOnScreen's right-edge rule works on any
 * screen. It then moves the rect back and applies its bottom, left and top limits. No state is
 * kept between calls.
 */
#include "look.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#ifndef PORTERLY_VERSION
#define PORTERLY_VERSION "0.0.0.0"
#endif

namespace look {

QString versionText(const QString& fullVersion, bool shortForm) {
    if (fullVersion.isEmpty()) {
        return {};
    }
    const QStringList parts = fullVersion.split(QLatin1Char('.'));
    return shortForm ? parts.mid(0, 2).join(QLatin1Char('.')) : fullVersion;
}

QString versionText(bool shortForm) {
    return versionText(QStringLiteral(PORTERLY_VERSION), shortForm);
}

// trunc goes toward zero, so a negative value is already rounded up: -15.75 gives -15 plus
// nothing, while 15.25 gives 15 + 1 = 16.
int ceilUp(double x) {
    const double whole = std::trunc(x);
    return static_cast<int>(whole) + (x - whole > 0 ? 1 : 0);
}

// Each byte of 0xRRGGBB moves from a toward b by i/n of their difference, rounded up. For example,
// a channel going from 0xFF to 0xC0 with i=1 and n=4 gives 255 + ceilUp(-15.75) = 240 = 0xF0. Bits
// above the low 24 are ignored, and n is expected to be positive.
uint32_t gradientStep(uint32_t from, uint32_t to, int i, int n) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        const int c = a + ceilUp(static_cast<double>(i) * (b - a) / n);
        // The clamp keeps the channel within one byte when i lies outside 0..n.
        out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

QRect keepHintOnScreen(QRect rect, int screenWidth) {
    // A Windows-style rect: right is one past the last column.
    const int right = rect.left() + rect.width();
    // Example: left 900 and width 115 give right 1015, and 1025 > 1020, so excess is 5 and the
    // rect ends at 1010.
    if (right + 10 > screenWidth) {
        const int excess = right - screenWidth + 10;
        rect.moveLeft(rect.left() - excess);
    }
    return rect;
}

QRect placeHint(QPoint mouse, QSize size, const QRect& screen) {
    // The right edge's rule, counted from the screen's own left edge.
    QRect r = keepHintOnScreen(QRect(mouse + QPoint(2, 20), size).translated(-screen.left(), 0),
                               screen.width())
                  .translated(screen.left(), 0);
    // QRect's bottom is top + height - 1. For a mouse at y 760 and a hint 56 high, the bottom
    // would be 835 > 773, so the hint ends at 758 and starts at 703.
    if (r.bottom() > screen.bottom()) {
        r.moveBottom(mouse.y() - 2);
    }
    // These clamps come last, so an oversized hint still starts at the edge. A 1280-wide hint at
    // mouse x 600 is first pushed to left -10, then clamped to 0.
    r.moveLeft(std::max(r.left(), screen.left()));
    r.moveTop(std::max(r.top(), screen.top()));
    return r;
}

}  // namespace look
