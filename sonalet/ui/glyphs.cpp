/*
 * Draws the editor's icons in code rather than loading image files. A function-local static table
 * maps each icon name to a lambda that paints on a 24x24 canvas. Shapes used by several icons (a
 * sheet of paper, a lens, a curved arrow, a pair of loop arrows) come from shared helpers. For
 * each call, glyph() looks the name up, paints a new transparent antialiased pixmap and wraps it
 * in a QIcon. An unknown name returns an empty icon. Nothing is cached, so each call paints again.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace sonalet::ui {

namespace {

// Side of the square pixmap in pixels. Every painter's coordinates assume a box of this size, and
// curvedArrow mirrors its drawing across it.
constexpr int kSize = 24;

const QColor kInk(0x30, 0x30, 0x30);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kGreen(0x2E, 0x9E, 0x3E);
const QColor kBrightGreen(0x4C, 0xE0, 0x5A);
const QColor kRed(0xD0, 0x30, 0x30);
const QColor kBrightRed(0xFF, 0x50, 0x40);
const QColor kBlue(0x2A, 0x6C, 0xC8);
const QColor kGrey(0xA0, 0xA0, 0xA0);
const QColor kYellow(0xF0, 0xC0, 0x30);

// Round caps and joins, so short strokes end in rounded tips instead of square ones. The default
// width is 1.6 px.
QPen pen(const QColor& c, double width = 1.6) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws a sheet whose top-right corner is cut off along a 5 px diagonal. For r = (5, 2.5, 14, 19),
// right() is 19, so the cut runs from (14, 2.5) to (19, 7.5). The sheet is filled with kPaper.
void page(QPainter& p, const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    // These two lines form the L of the folded corner: first down from the cut's start, then
    // across to the right edge.
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

// Draws a lens centred at (10, 10) with radius 6.5 and a handle from (15, 15) to (21, 21). The
// horizontal bar is always drawn; plus adds the vertical bar, which is what separates "zoomin"
// from "zoomout".
void magnifier(QPainter& p, bool plus) {
    p.setPen(pen(kInk, 2));
    p.setBrush(QColor(0xE8, 0xF2, 0xFF));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(pen(kBlue, 2));
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (plus) {
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
    }
}

// The coordinates describe the back-pointing arrow. For the forward arrow, translate(kSize, 0)
// followed by scale(-1, 1) maps each x to 24 - x, so the arrowhead tip at (3, 6) lands at (21, 6).
void curvedArrow(QPainter& p, bool back) {
    // Paired with restore() at the end. The mirroring transform and the pen and brush set here do
    // not leak into whatever the caller draws next.
    p.save();
    if (!back) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(pen(kBlue, 2.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(6, 10);
    path.cubicTo(12, 4, 21, 7, 19, 15);
    path.cubicTo(18, 19, 14, 20, 11, 20);
    p.drawPath(path);
    p.setBrush(kBlue);
    p.setPen(pen(kBlue, 1));
    p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(10, 6), QPointF(5, 13)}));
    p.restore();
}

// Both arcs lie on one ellipse and each spans 150 degrees, starting at 30 and at 210 degrees.
// QPainter::drawArc takes angles in sixteenths of a degree, hence the * 16. This leaves two
// 30-degree gaps where the arrowheads sit. The colour is the only difference between "loop",
// "looped" and "loopdis".
void loopArrows(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 5, 16, 14), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 5, 16, 14), 210 * 16, 150 * 16);
    p.setBrush(c);
    p.setPen(pen(c, 1));
    p.drawPolygon(QPolygonF({QPointF(17, 4), QPointF(21, 9), QPointF(15, 10)}));
    p.drawPolygon(QPolygonF({QPointF(7, 20), QPointF(3, 15), QPointF(9, 14)}));
}

using Painter = std::function<void(QPainter&)>;

// The table is built on the first call and reused afterwards; C++ guarantees a function-local
// static is initialised only once. The keys are exactly the names glyph() accepts.
const std::map<QString, Painter>& painters() {
    static const std::map<QString, Painter> table = {
        {"new", [](QPainter& p) { page(p, QRectF(5, 2.5, 14, 19)); }},
        {"open",
         [](QPainter& p) {
             // The back shape with its tab is drawn first. The second polygon is drawn over its
             // lower part as the front face.
             p.setPen(pen(QColor(0x9A, 0x72, 0x10), 1.2));
             p.setBrush(kYellow);
             p.drawPolygon(QPolygonF({QPointF(2.5, 6), QPointF(9, 6), QPointF(11, 8),
                                      QPointF(20, 8), QPointF(20, 19), QPointF(2.5, 19)}));
             p.setBrush(QColor(0xFA, 0xDC, 0x70));
             p.drawPolygon(
                 QPolygonF({QPointF(5, 11), QPointF(22.5, 11), QPointF(20, 19), QPointF(2.5, 19)}));
         }},
        {"save",
         [](QPainter& p) {
             // The body is drawn first, then the two rectangles on top of it. Order matters
             // because each fill covers what lies beneath.
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(7, 3.5, 10, 6));
             p.setBrush(QColor(0xD8, 0xD8, 0xD8));
             p.drawRect(QRectF(6.5, 13, 11, 7.5));
         }},
        {"undo", [](QPainter& p) { curvedArrow(p, true); }},
        {"redo", [](QPainter& p) { curvedArrow(p, false); }},
        {"cut",
         [](QPainter& p) {
             // The blades are drawn first with the default brush. The brush is cleared before the
             // rings so that only their red outlines show.
             p.setPen(pen(kInk, 1.8));
             p.drawLine(QPointF(7, 3), QPointF(15, 15));
             p.drawLine(QPointF(17, 3), QPointF(9, 15));
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(kRed, 1.8));
             p.drawEllipse(QPointF(7.5, 18), 3.2, 3.2);
             p.drawEllipse(QPointF(16.5, 18), 3.2, 3.2);
         }},
        {"copy",
         [](QPainter& p) {
             // The second sheet is drawn after the first, so it covers the first sheet's
             // lower-right part.
             page(p, QRectF(3, 2.5, 11, 14));
             page(p, QRectF(10, 7.5, 11, 14));
         }},
        {"paste",
         [](QPainter& p) {
             p.setPen(pen(QColor(0x80, 0x5A, 0x20), 1.2));
             p.setBrush(QColor(0xC8, 0x96, 0x4A));
             p.drawRoundedRect(QRectF(3.5, 4, 14, 17), 1.5, 1.5);
             p.setBrush(kGrey);
             p.drawRect(QRectF(7, 2.5, 7, 3.5));
             // The sheet is drawn last so it lies over the board and the clip.
             page(p, QRectF(10, 9, 11, 13));
         }},
        {"delete",
         [](QPainter& p) {
             p.setPen(pen(kRed, 3));
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {"zoomout", [](QPainter& p) { magnifier(p, false); }},
        {"zoomin", [](QPainter& p) { magnifier(p, true); }},
        {"exit",
         [](QPainter& p) {
             p.setPen(pen(kRed, 2.4));
             p.setBrush(Qt::NoBrush);
             // The arc starts at 120 degrees and runs 300 degrees, ending at 60 degrees. That
             // leaves a 60-degree gap centred at the top, which the vertical stroke passes
             // through.
             p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
             p.drawLine(QPointF(12, 3), QPointF(12, 12));
         }},
        {"play",
         [](QPainter& p) {
             p.setPen(pen(kGreen, 1));
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
         }},
        {"played",
         [](QPainter& p) {
             // Same triangle as "play". Only the fill changes, to kBrightGreen.
             p.setPen(pen(kGreen, 1));
             p.setBrush(kBrightGreen);
             p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
         }},
        {"pause",
         [](QPainter& p) {
             // With no pen, the bars have only a fill and no outline. "paused" differs only in the
             // fill colour.
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRect(QRectF(6, 5, 4, 14));
             p.drawRect(QRectF(14, 5, 4, 14));
         }},
        {"paused",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kYellow);
             p.drawRect(QRectF(6, 5, 4, 14));
             p.drawRect(QRectF(14, 5, 4, 14));
         }},
        {"stop",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(6, 6, 12, 12));
         }},
        {"record",
         [](QPainter& p) {
             p.setPen(pen(QColor(0x90, 0x20, 0x20), 1));
             p.setBrush(kRed);
             p.drawEllipse(QPointF(12, 12), 7, 7);
         }},
        {"recorded",
         [](QPainter& p) {
             // Compared with "record", the circle grows from radius 7 to 8 and gets a small kPaper
             // dot in its centre.
             p.setPen(pen(kRed, 1));
             p.setBrush(kBrightRed);
             p.drawEllipse(QPointF(12, 12), 8, 8);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
         }},
        {"loop", [](QPainter& p) { loopArrows(p, kInk); }},
        {"looped", [](QPainter& p) { loopArrows(p, kGreen); }},
        {"loopdis", [](QPainter& p) { loopArrows(p, kGrey); }},
        {"begin",
         [](QPainter& p) {
             // A bar on the left with a triangle pointing left at it. "end" mirrors this shape to
             // the right.
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(5, 6, 2.5, 12));
             p.drawPolygon(QPolygonF({QPointF(19, 6), QPointF(8, 12), QPointF(19, 18)}));
         }},
        {"end",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(16.5, 6, 2.5, 12));
             p.drawPolygon(QPolygonF({QPointF(5, 6), QPointF(16, 12), QPointF(5, 18)}));
         }},
        {"volume",
         [](QPainter& p) {
             p.setPen(pen(kInk, 1));
             p.setBrush(kInk);
             p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4), QPointF(12, 20),
                                      QPointF(7, 15), QPointF(3, 15)}));
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(kInk, 1.6));
             // Both arcs span -60 to +60 degrees, so they open to the right of the speaker. Their
             // rectangles are centred at (12, 12) and (13, 12).
             p.drawArc(QRectF(8, 7, 8, 10), -60 * 16, 120 * 16);
             p.drawArc(QRectF(6, 3, 14, 18), -60 * 16, 120 * 16);
         }},
        {"cursor",
         [](QPainter& p) {
             p.setPen(pen(kInk, 1.2));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3.5, 6.5, 17, 11));
             p.setPen(pen(kRed, 2));
             // A red vertical stroke runs through the whole height of the frame.
             p.drawLine(QPointF(12, 3), QPointF(12, 21));
         }},
    };
    return table;
}

}  // namespace

// An unknown name returns a default-constructed, empty QIcon without painting anything.
QIcon glyph(const QString& name) {
    const auto it = painters().find(name);
    if (it == painters().end()) {
        return {};
    }
    QPixmap pm(kSize, kSize);
    // A new QPixmap's contents are undefined, so it is cleared first. Otherwise every pixel the
    // painter leaves untouched would show leftover data instead of transparency.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    it->second(p);
    // The painter is ended before the pixmap is handed to the QIcon, so the icon gets the finished
    // picture.
    p.end();
    QIcon icon(pm);
    return icon;
}

}  // namespace sonalet::ui
