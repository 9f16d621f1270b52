#pragma once
// Painting of the console's gradients (header rows, caption strips, hint window,
// about band).

#include <QColor>
#include <QPainter>
#include <QRect>

#include "look.h"

namespace ui {

// One line per row from `from` at the top towards `to`.
inline void drawGradientVertical(QPainter& p, const QRect& r, QRgb from, QRgb to) {
    const int n = r.height();
    for (int i = 0; i < n; ++i) {
        p.setPen(QColor(look::gradientStep(from & 0xFFFFFF, to & 0xFFFFFF, i, n)));
        p.drawLine(r.left(), r.top() + i, r.right(), r.top() + i);
    }
}

// One line per column from `from` at the left towards `to`.
inline void drawGradientHorizontal(QPainter& p, const QRect& r, QRgb from, QRgb to) {
    const int n = r.width();
    for (int i = 0; i < n; ++i) {
        p.setPen(QColor(look::gradientStep(from & 0xFFFFFF, to & 0xFFFFFF, i, n)));
        p.drawLine(r.left() + i, r.top(), r.left() + i, r.bottom());
    }
}

}  // namespace ui
