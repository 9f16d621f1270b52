/*
 * Custom widget that paints a position string right-aligned in a large bold monospace font, on a
 * dark panel with bevelled edges, with the text in green over a shadow. setText stores the string
 * and repaints only when it changes. paintEvent draws the whole panel each time.
 */
#include "position_display.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace sonalet::ui {

PositionDisplay::PositionDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labelPOS"));
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(28);
    f.setBold(true);
    setFont(f);
}

QSize PositionDisplay::minimumSizeHint() const {
    // The longest position, in time or in samples, with the bevels around it.
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000"));
    return QSize(text + 14, fontMetrics().height() + 14);
}

QSize PositionDisplay::sizeHint() const {
    // At least 230 pixels wide, or wider if the measured text needs more.
    return minimumSizeHint().expandedTo(QSize(230, 0));
}

void PositionDisplay::setText(const QString& text) {
    if (text != text_) {
        text_ = text;
        update();
    }
}

void PositionDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(0x10, 0x18, 0x10));
    // The bevels: dark above and left, light below and right.
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // Insets of 4 pixels on the left, 6 on the right and 2 above and below keep the text off the
    // bevel lines.
    const QRect text = r.adjusted(4, 2, -6, -2);
    p.setPen(QColor(0x1E, 0x50, 0x2E));  // the shadow
    // The shadow is drawn first, one pixel right and down, so the main text covers all of it but
    // its offset edge.
    p.drawText(text.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, text_);
    p.setPen(isEnabled() ? QColor(0x84, 0xF0, 0xAA) : QColor(0x50, 0x70, 0x58));
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, text_);
}

}  // namespace sonalet::ui
