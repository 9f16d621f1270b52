/*
 * Draws every picture the channel page uses with QPainter at run time, so no image files are
 * loaded. Two helpers underlie them all: draw paints onto a square transparent antialiased pixmap,
 * and icon calls a painter three times at 16, 24 and 32 pixels, scaling a drawing laid out on a
 * 24-unit grid. The line-state pictures are composed from a shared telephone body and handset
 * outline in a state colour, and lineState builds each one once and keeps it in a static map. Tool
 * icons and the active mark are drawn anew on each call.
 */
#include "channel_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace pictures {

namespace {

using Paint = std::function<void(QPainter&)>;

QPixmap draw(int size, const Paint& paint) {
    // The pixmap's pixels start undefined, so the fill to transparent is what keeps the corners
    // outside the drawing see-through.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pm;
}

QIcon icon(const Paint& paint) {
    QIcon i;
    // Each size reuses the same 24-unit drawing: at 16 pixels the scale is 16/24 ≈ 0.67, at 32 it
    // is 32/24 ≈ 1.33, so a stroke 4 units wide becomes about 2.7 or 5.3 pixels.
    for (int size : {16, 24, 32}) {
        i.addPixmap(draw(size, [&](QPainter& p) {
            p.scale(size / 24.0, size / 24.0);
            paint(p);
        }));
    }
    return i;
}

// A desk telephone's body on a 32-pixel square.
void drawBody(QPainter& p, const QColor& color) {
    QPainterPath body;
    body.moveTo(9, 17);
    body.lineTo(23, 17);
    body.lineTo(28, 28);
    body.lineTo(4, 28);
    body.closeSubpath();
    p.setPen(QPen(color.darker(140), 1.2));
    p.setBrush(color);
    p.drawPath(body);
    // The key pad.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // Two rows of three dots, 3.5 units apart, starting at (12.5, 21).
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.drawEllipse(QPointF(12.5 + col * 3.5, 21.0 + row * 3.5), 1.1, 1.1);
        }
    }
}

// A handset lying across x 3..29 with its top at y.
QPainterPath handsetPath(double y) {
    // The bar and the two ear pieces overlap; simplified merges them into one outline, so the pen
    // draws only the outer edge and not the seams between the rectangles.
    QPainterPath h;
    h.addRoundedRect(QRectF(3, y, 26, 4.5), 2, 2);
    h.addRoundedRect(QRectF(2, y + 1, 8, 7), 2.5, 2.5);
    h.addRoundedRect(QRectF(22, y + 1, 8, 7), 2.5, 2.5);
    return h.simplified();
}

void drawHandset(QPainter& p, const QPainterPath& h, const QColor& color) {
    p.setPen(QPen(color.darker(140), 1.2));
    p.setBrush(color);
    p.drawPath(h);
}

QPixmap handsetDown() {
    return draw(kLineStateSize, [](QPainter& p) {
        const QColor green(0x2E, 0x9E, 0x4F);
        drawBody(p, green);
        drawHandset(p, handsetPath(9), green);
    });
}

QPixmap handsetUp() {
    return draw(kLineStateSize, [](QPainter& p) {
        const QColor orange(0xE8, 0x7A, 0x10);
        drawBody(p, orange);
        // Translating to (16, 9), rotating and translating back turns the handset 28 degrees about
        // that point; save and restore keep the rotation off the sound arcs drawn after it.
        p.save();
        p.translate(16, 9);
        p.rotate(-28);
        p.translate(-16, -9);
        drawHandset(p, handsetPath(1), orange);
        p.restore();
        // Sound from the raised handset.
        p.setPen(QPen(orange.darker(120), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree: each arc starts at -30 degrees and spans 120,
        // ending at 90, so both open towards the upper right of the handset.
        p.drawArc(QRectF(21, 2, 8, 8), -30 * 16, 120 * 16);
        p.drawArc(QRectF(19, 0, 12, 12), -30 * 16, 120 * 16);
    });
}

QPixmap disconnected() {
    return draw(kLineStateSize, [](QPainter& p) {
        const QColor grey(0x9A, 0x9A, 0x9A);
        drawBody(p, grey);
        drawHandset(p, handsetPath(9), grey);
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        // A red diagonal from the upper left to the lower right crosses out the grey telephone.
        p.drawLine(QPointF(5, 4), QPointF(27, 29));
    });
}

QPixmap undetermined() {
    return draw(kLineStateSize, [](QPainter& p) {
        QPainterPath t;
        t.moveTo(16, 3);
        t.lineTo(30, 28);
        t.lineTo(2, 28);
        t.closeSubpath();
        p.setPen(QPen(QColor(0xB0, 0x80, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xFF, 0xCC, 0x20));
        p.drawPath(t);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(14.6, 11, 2.8, 10), 1.2, 1.2);
        p.drawEllipse(QPointF(16, 24.3), 1.6, 1.6);
    });
}

}  // namespace

QPixmap lineState(int state) {
    // Each valid state is drawn at most once and the same pixmap is returned afterwards.
    static std::map<int, QPixmap> cache;
    // Any state outside 0..3 gets a null pixmap, which draws nothing.
    if (state < 0 || state > 3) {
        return {};
    }
    auto it = cache.find(state);
    if (it == cache.end()) {
        // State 0 is the crossed-out phone, 1 the handset resting, 2 the handset lifted, and 3 the
        // warning triangle.
        switch (state) {
            case 0:
                it = cache.emplace(state, disconnected()).first;
                break;
            case 1:
                it = cache.emplace(state, handsetDown()).first;
                break;
            case 2:
                it = cache.emplace(state, handsetUp()).first;
                break;
            default:
                it = cache.emplace(state, undetermined()).first;
                break;
        }
    }
    return it->second;
}

QPixmap activeMark(bool on) {
    return draw(kMarkSize, [on](QPainter& p) {
        // A green disc with a white tick when on, a grey one with a white cross when off, inside
        // the square from 1 to 15.
        const QColor c = on ? QColor(0x2E, 0x9E, 0x4F) : QColor(0xB0, 0xB0, 0xB0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (on) {
            p.drawPolyline(QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.7), QPointF(11.5, 5.5)}));
        } else {
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        }
    });
}

QIcon linkIcon() {
    return icon([](QPainter& p) {
        // Rotating by -45 degrees about the centre (12, 12) tilts the two links; their rounded
        // rectangles overlap between x -1 and 1 so they read as joined.
        p.translate(12, 12);
        p.rotate(-45);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x30, 0x60, 0xB0), 2.6));
        p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
        p.setPen(QPen(QColor(0x50, 0x90, 0xE0), 2.6));
        p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
    });
}

QIcon showInactiveIcon() {
    return icon([](QPainter& p) {
        // Two devices, the lower one switched off.
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(QColor(0x70, 0x80, 0x90));
        p.drawRoundedRect(QRectF(2.5, 3.5, 19, 7), 1.5, 1.5);
        p.setBrush(QColor(0xC8, 0xC8, 0xC8));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.drawRoundedRect(QRectF(2.5, 13.5, 19, 7), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0xE0, 0x40));
        p.drawEllipse(QPointF(17.5, 7), 1.6, 1.6);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawEllipse(QPointF(17.5, 17), 1.6, 1.6);
    });
}

// Two thick strokes of one colour: a plus or a cross.
QIcon twoStrokes(const QColor& color, const QLineF& a, const QLineF& b) {
    return icon([=](QPainter& p) {
        p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a);
        p.drawLine(b);
    });
}

QIcon addIcon() {
    return twoStrokes(QColor(0x2E, 0x9E, 0x4F), QLineF(12, 4, 12, 20), QLineF(4, 12, 20, 12));
}

QIcon editIcon() {
    return icon([](QPainter& p) {
        // The pencil is drawn upright about the origin and turned 45 degrees about the centre, so
        // its point faces down and to the left.
        p.translate(12, 12);
        p.rotate(45);
        p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
        p.setBrush(QColor(0xF0, 0xC0, 0x30));
        p.drawRect(QRectF(-3, -10, 6, 15));
        p.setBrush(QColor(0xE0, 0x90, 0x90));
        p.drawRect(QRectF(-3, -12, 6, 2.5));
        QPainterPath tip;
        tip.moveTo(-3, 5);
        tip.lineTo(3, 5);
        tip.lineTo(0, 11);
        tip.closeSubpath();
        p.setBrush(QColor(0xF5, 0xDE, 0xB3));
        p.drawPath(tip);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(0, 10), 1, 1);
    });
}

QIcon deleteIcon() {
    return twoStrokes(QColor(0xD0, 0x20, 0x20), QLineF(5, 5, 19, 19), QLineF(19, 5, 5, 19));
}

}  // namespace pictures
