/*
 * Paints the constructor's pictures with QPainter rather than loading image files. These are
 * block-type tiles (a rounded square with a gradient in the colour of the type's palette page,
 * plus a glyph for the opcode), the begin and end bars, the fork diamond, palette icons and the
 * cursor for picking a label. Glyph helpers work in 32 x 32 box coordinates, and typeTile scales
 * the painter so the same glyph serves both tile sizes. blockPicture and paletteIcon keep each
 * result in a function-local static hash keyed by name or tag, so each picture is drawn only once.
 */
#include "flowchart/ui/block_pictures.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "flowchart/block_catalogue.h"
#include "program/opcode.h"

namespace flowchart::ui {

namespace {

// Every glyph is drawn in a 32 x 32 box; the 16-pixel images scale it by half.
constexpr qreal kBox = 32;

const QColor kGlyph(Qt::white);
const QColor kAlarm(220, 40, 40);

// Pages are matched by exact name; any page not listed, including an unknown type's, gets the last
// colour.
QColor pageColour(const QString& page) {
    if (page == QStringLiteral("События")) {
        return QColor(226, 148, 40);
    }
    if (page == QStringLiteral("Действия")) {
        return QColor(52, 116, 210);
    }
    if (page == QStringLiteral("Голосовая почта")) {
        return QColor(134, 86, 196);
    }
    return QColor(46, 150, 108);
}

// Round caps and joins keep short strokes soft at 16 pixels; the default is a white stroke 2.5 box
// units wide.
QPen glyphPen(qreal width = 2.5, const QColor& colour = kGlyph) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The font size is rounded to whole pixels. The font and pen set here stay on the painter for
// whatever the glyph draws next.
void text(QPainter& p, const QRectF& r, const QString& s, qreal size, bool bold = true,
          const QColor& colour = kGlyph) {
    QFont f = p.font();
    f.setPixelSize(qRound(size));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, s);
}

// save and restore keep the translation and scale local. The path is drawn around the origin, so
// `centre` places the middle of the arc, and a scale of 0.8 shrinks it about that point.
void handset(QPainter& p, const QPointF& centre, qreal scale = 1.0) {
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    QPainterPath path;
    path.moveTo(-9, 4);
    path.cubicTo(-11, -4, -5, -9, 0, -9);
    path.cubicTo(5, -9, 11, -4, 9, 4);
    p.setPen(glyphPen(3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawRoundedRect(QRectF(-12, 2, 7, 5), 2, 2);
    p.drawRoundedRect(QRectF(5, 2, 7, 5), 2, 2);
    p.restore();
}

// Draws 4 rows of 3 dots spaced a third of r's width apart, so the dots fill 4 steps downward
// whatever r's height. For QRectF(4, 3, 15, 20) the step is 5, the dots sit at x 6.5, 11.5 and
// 16.5 and at y 5.5 to 20.5, and each has radius 1.5.
void keypad(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    const qreal step = r.width() / 3;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.drawEllipse(QPointF(r.left() + step * (col + 0.5), r.top() + step * (row + 0.5)),
                          step * 0.3, step * 0.3);
        }
    }
}

// The flap runs from both top corners to a point one unit below the centre.
void envelope(QPainter& p, const QRectF& r) {
    p.setPen(glyphPen(2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.drawPolyline(
        QPolygonF({r.topLeft(), QPointF(r.center().x(), r.center().y() + 1), r.topRight()}));
}

// The cone is a filled polygon reaching 10 units right of `at`. Two arcs follow it as sound waves,
// each spanning 100 degrees (Qt takes angles in sixteenths of a degree) centred on the right-hand
// side.
void speaker(QPainter& p, const QPointF& at) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({at + QPointF(0, -3), at + QPointF(4, -3), at + QPointF(10, -9),
                             at + QPointF(10, 9), at + QPointF(4, 3), at + QPointF(0, 3)}));
    p.setPen(glyphPen(2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(at.x() + 6, at.y() - 7, 10, 14), -50 * 16, 100 * 16);
    p.drawArc(QRectF(at.x() + 6, at.y() - 11, 16, 22), -50 * 16, 100 * 16);
}

// The triangle points right; its width is 0.87 of its height, roughly that of an equilateral
// triangle.
void playTriangle(QPainter& p, const QPointF& at, qreal size, const QColor& colour = kGlyph) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({at, at + QPointF(0, size), at + QPointF(size * 0.87, size / 2)}));
}

// A small red badge with a white cross in the lower right corner.
void crossBadge(QPainter& p) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kAlarm);
    p.drawEllipse(QRectF(19, 19, 12, 12));
    p.setPen(glyphPen(2));
    p.drawLine(QPointF(22, 22), QPointF(28, 28));
    p.drawLine(QPointF(28, 22), QPointF(22, 28));
}

// (dx, dy) is the direction the arrow points. The base lies 6 units back from the tip and spreads
// 5 units to each side along the perpendicular. For tip (29, 16) with direction (1, 0), the
// triangle is (29, 16), (23, 21), (23, 11).
void arrowHead(QPainter& p, const QPointF& tip, qreal dx, qreal dy) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    const QPointF back(tip.x() - dx * 6, tip.y() - dy * 6);
    const QPointF side(-dy * 5, dx * 5);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

// Four rows are spaced a third of the height apart, so the first lies on the top edge and the last
// on the bottom. Each row is a dot at the left and a line starting 5 units to its right.
void listLines(QPainter& p, const QRectF& r) {
    p.setPen(glyphPen(2.5));
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + i * r.height() / 3;
        p.drawPoint(QPointF(r.left(), y));
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right(), y));
    }
}

// The clock face is a semi-transparent dark disc; the hands run 0.7 of the radius up and 0.55 of
// it to the right.
void clock(QPainter& p, const QPointF& c, qreal radius) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(40, 40, 40, 150));
    p.drawEllipse(c, radius, radius);
    p.setPen(glyphPen(1.5));
    p.drawLine(c, c + QPointF(0, -radius * 0.7));
    p.drawLine(c, c + QPointF(radius * 0.55, 0));
}

// The brush is cleared first so that outline shapes are not filled with the tile's gradient. An
// opcode without a case draws nothing and leaves a plain tile.
void glyph(QPainter& p, int opcode) {
    p.setBrush(Qt::NoBrush);
    switch (opcode) {
        case opWaitRing: {
            QPainterPath bell;
            bell.moveTo(7, 22);
            bell.cubicTo(10, 20, 9, 8, 16, 7);
            bell.cubicTo(23, 8, 22, 20, 25, 22);
            bell.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(kGlyph);
            p.drawPath(bell);
            p.drawEllipse(QPointF(16, 25), 2.5, 2.5);
            p.drawEllipse(QPointF(16, 6), 1.5, 1.5);
            break;
        }
        case opPlayFile:
            speaker(p, QPointF(5, 16));
            break;
        case opInputUntilKey:
            keypad(p, QRectF(4, 3, 15, 20));
            text(p, QRectF(16, 12, 16, 20), QStringLiteral("#"), 15);
            break;
        case opIfEqual: {
            p.setPen(glyphPen(2));
            p.drawPolygon(
                QPolygonF({QPointF(16, 3), QPointF(29, 16), QPointF(16, 29), QPointF(3, 16)}));
            p.drawLine(QPointF(11, 13.5), QPointF(21, 13.5));
            p.drawLine(QPointF(11, 18.5), QPointF(21, 18.5));
            break;
        }
        case opExit:
            p.setPen(glyphPen(2));
            p.drawRect(QRectF(5, 5, 13, 22));
            p.drawLine(QPointF(14, 16), QPointF(27, 16));
            arrowHead(p, QPointF(29, 16), 1, 0);
            break;
        case opGoto:
            p.setPen(glyphPen(2.5));
            // The arc starts at 180 degrees and runs 200 degrees clockwise (a negative span), and
            // the arrowhead is placed at its open end.
            p.drawArc(QRectF(6, 7, 20, 20), 180 * 16, -200 * 16);
            arrowHead(p, QPointF(7, 24), -0.2, 1);
            break;
        case opLabel:
            p.setPen(glyphPen(2.5));
            p.drawLine(QPointF(9, 5), QPointF(9, 28));
            p.setPen(Qt::NoPen);
            p.setBrush(kGlyph);
            p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(26, 10), QPointF(10, 16)}));
            break;
        case opDial:
            handset(p, QPointF(16, 12), 1.0);
            keypad(p, QRectF(10, 17, 12, 14));
            break;
        case opPickUp:
            handset(p, QPointF(16, 20), 1.0);
            p.setPen(glyphPen(2.5));
            p.drawLine(QPointF(16, 11), QPointF(16, 4));
            arrowHead(p, QPointF(16, 2), 0, -1);
            break;
        case opHangUp:
            handset(p, QPointF(16, 12), 1.0);
            p.setPen(glyphPen(2.5, QColor(255, 210, 210)));
            p.drawLine(QPointF(16, 20), QPointF(16, 26));
            arrowHead(p, QPointF(16, 30), 0, 1);
            break;
        case opInputCount:
            keypad(p, QRectF(3, 3, 14, 19));
            text(p, QRectF(14, 12, 18, 20), QStringLiteral("N"), 14);
            break;
        case opWaitAnswer:
            handset(p, QPointF(13, 12), 1.0);
            clock(p, QPointF(22, 22), 7);
            break;
        case opClearQueue:
            listLines(p, QRectF(5, 7, 20, 15));
            crossBadge(p);
            break;
        case opPause:
            p.setPen(Qt::NoPen);
            p.setBrush(kGlyph);
            p.drawRoundedRect(QRectF(8, 7, 6, 18), 1.5, 1.5);
            p.drawRoundedRect(QRectF(18, 7, 6, 18), 1.5, 1.5);
            break;
        case opRecordVoiceMail:
            envelope(p, QRectF(4, 6, 20, 14));
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(kAlarm);
            p.drawEllipse(QPointF(24, 23), 6, 6);
            break;
        case opRestart:
            p.setPen(glyphPen(2.5));
            // A 290-degree arc starting at 60 degrees leaves a gap near the top right, where the
            // arrowhead goes.
            p.drawArc(QRectF(7, 7, 18, 18), 60 * 16, 290 * 16);
            arrowHead(p, QPointF(24, 6), 1, 0.3);
            break;
        case opGetANI:
            handset(p, QPointF(12, 11), 0.8);
            text(p, QRectF(8, 14, 24, 18), QStringLiteral("№"), 14);
            break;
        case opGetLastVoiceMailID:
            envelope(p, QRectF(4, 4, 20, 13));
            text(p, QRectF(6, 16, 26, 16), QStringLiteral("ID"), 12);
            break;
        case opDeleteVoiceMail:
            envelope(p, QRectF(3, 6, 21, 15));
            crossBadge(p);
            break;
        case opPlayVoiceMail:
            envelope(p, QRectF(3, 5, 20, 14));
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(QColor(40, 150, 60));
            p.drawEllipse(QPointF(24, 23), 7, 7);
            playTriangle(p, QPointF(21.5, 19.5), 7);
            break;
        case opBoxExists:
            p.setPen(glyphPen(2));
            p.drawRoundedRect(QRectF(4, 10, 16, 14), 4, 4);
            p.drawLine(QPointF(12, 24), QPointF(12, 29));
            text(p, QRectF(17, 4, 15, 22), QStringLiteral("?"), 18);
            break;
        case opCheckBoxPassword:
            p.setPen(glyphPen(2.5));
            p.drawEllipse(QPointF(10, 16), 5.5, 5.5);
            p.drawLine(QPointF(15.5, 16), QPointF(28, 16));
            p.drawLine(QPointF(24, 16), QPointF(24, 21));
            p.drawLine(QPointF(28, 16), QPointF(28, 21));
            break;
        case opDeleteAllVoiceMail:
            envelope(p, QRectF(7, 3, 19, 12));
            envelope(p, QRectF(3, 9, 19, 12));
            crossBadge(p);
            break;
        case opDeleteHeardVoiceMail:
            envelope(p, QRectF(3, 6, 21, 15));
            p.setPen(glyphPen(2));
            p.drawPolyline(QPolygonF({QPointF(3, 28), QPointF(6, 31), QPointF(12, 24)}));
            crossBadge(p);
            break;
        case opIsBoxEmpty:
            p.setPen(glyphPen(2));
            p.drawPolyline(
                QPolygonF({QPointF(4, 10), QPointF(4, 24), QPointF(28, 24), QPointF(28, 10)}));
            text(p, QRectF(4, 4, 24, 22), QStringLiteral("0"), 14);
            break;
        case opGetMailList:
            listLines(p, QRectF(4, 6, 17, 18));
            envelope(p, QRectF(19, 19, 11, 8));
            break;
        case opIsListEnd:
            listLines(p, QRectF(4, 5, 17, 15));
            p.setPen(glyphPen(3, QColor(255, 220, 120)));
            p.drawLine(QPointF(4, 27), QPointF(28, 27));
            break;
        case opPrevMessage:
            p.setPen(glyphPen(3));
            p.drawLine(QPointF(27, 16), QPointF(9, 16));
            arrowHead(p, QPointF(5, 16), -1, 0);
            break;
        case opNextMessage:
            p.setPen(glyphPen(3));
            p.drawLine(QPointF(5, 16), QPointF(23, 16));
            arrowHead(p, QPointF(27, 16), 1, 0);
            break;
        case opGetMessageID:
            text(p, QRectF(0, 0, 32, 32), QStringLiteral("ID"), 16);
            break;
        case opSayMessageCounts:
            speaker(p, QPointF(2, 11));
            text(p, QRectF(12, 15, 20, 17), QStringLiteral("12"), 12);
            break;
        case opLogEvent:
            p.setPen(glyphPen(2));
            p.drawRect(QRectF(6, 4, 17, 24));
            p.setPen(glyphPen(1.5));
            // Draws four text lines, at y 10, 14, 18 and 22.
            for (int y = 10; y <= 22; y += 4) {
                p.drawLine(QPointF(9, y), QPointF(20, y));
            }
            p.setPen(glyphPen(3, QColor(255, 220, 120)));
            p.drawLine(QPointF(28, 12), QPointF(18, 27));
            break;
        case opCreateVar:
            text(p, QRectF(0, 0, 24, 28), QStringLiteral("x"), 22, false);
            p.setPen(glyphPen(3));
            p.drawLine(QPointF(25, 18), QPointF(25, 28));
            p.drawLine(QPointF(20, 23), QPointF(30, 23));
            break;
        case opSetVar:
            text(p, QRectF(0, 0, 32, 30), QStringLiteral("x="), 18, false);
            break;
        case opIncVar:
            text(p, QRectF(0, 0, 32, 32), QStringLiteral("+1"), 17);
            break;
        default:
            break;
    }
}

// A transparent picture of `size` drawn by `draw` with smooth edges.
QPixmap drawn(QSize size, const std::function<void(QPainter&)>& draw) {
    // The pixmap is filled transparent first, so only what `draw` paints is visible, and
    // antialiasing smooths every shape.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// A rounded tile in the page's colour with the type's glyph, `size` pixels square.
QPixmap typeTile(int opcode, int size) {
    // An opcode with no catalogue entry gets a tile in the fallback colour.
    const BlockType* type = findBlockType(opcode);
    const QColor base = pageColour(type ? type->page : QString());
    return drawn(QSize(size, size), [&](QPainter& p) {
        // The scale maps the 32-unit box onto the tile, a factor of 0.5 for a 16-pixel tile.
        p.scale(size / kBox, size / kBox);
        QLinearGradient g(0, 0, 0, kBox);
        g.setColorAt(0, base.lighter(125));
        g.setColorAt(1, base.darker(115));
        p.setPen(QPen(base.darker(150), 1));
        p.setBrush(g);
        // The half-unit inset keeps the 1-unit border inside the box.
        p.drawRoundedRect(QRectF(0.5, 0.5, kBox - 1, kBox - 1), 6, 6);
        glyph(p, opcode);
    });
}

// The begin or end bar: a rounded bar with its word.
QPixmap terminalBar(const QString& word, const QColor& base) {
    // The bar is 86 x 17 pixels, with its gradient running from a lighter shade at the top to the
    // base colour at the bottom.
    return drawn(QSize(86, 17), [&](QPainter& p) {
        QLinearGradient g(0, 0, 0, 17);
        g.setColorAt(0, base.lighter(140));
        g.setColorAt(1, base);
        p.setPen(QPen(base.darker(160), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 85, 16), 8, 8);
        text(p, QRectF(0, 0, 86, 17), word, 11);
    });
}

QPixmap forkDiamond() {
    return drawn(QSize(18, 14), [](QPainter& p) {
        p.setPen(QPen(QColor(150, 100, 0), 1));
        p.setBrush(QColor(255, 206, 84));
        p.drawPolygon(
            QPolygonF({QPointF(9, 0.5), QPointF(17.5, 7), QPointF(9, 13.5), QPointF(0.5, 7)}));
        p.setPen(QPen(QColor(90, 60, 0), 1.2));
        p.drawLine(QPointF(6, 5.5), QPointF(12, 5.5));
        p.drawLine(QPointF(6, 8.5), QPointF(12, 8.5));
    });
}

void arrow(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(4, 1), QPointF(4, 14), QPointF(7, 11), QPointF(9.5, 15),
                             QPointF(11.5, 14), QPointF(9, 10), QPointF(13, 10)}));
}

QPixmap deleteImage() {
    return drawn(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(kAlarm, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    });
}

}  // namespace

// Known names are cBegin, cEnd, IfEqual and CommandList32:<opcode>; any other name caches and
// returns an empty pixmap. The opcode is the text after the first colon, so CommandList32:17 gives
// a tile for opcode 17, and a non-number gives 0.
const QPixmap& blockPicture(const QString& name) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it != cache.end()) {
        return *it;
    }
    QPixmap pm;
    if (name == QStringLiteral("cBegin")) {
        pm = terminalBar(QStringLiteral("Начало"), QColor(40, 140, 70));
    } else if (name == QStringLiteral("cEnd")) {
        pm = terminalBar(QStringLiteral("Конец"), QColor(170, 50, 50));
    } else if (name == QStringLiteral("IfEqual")) {
        pm = forkDiamond();
    } else if (name.startsWith(QStringLiteral("CommandList32:"))) {
        pm = typeTile(name.section(QLatin1Char(':'), 1).toInt(), 32);
    }
    return *cache.insert(name, pm);
}

const QPixmap& commandPicture32(int opcode) {
    // The name is built in the form blockPicture parses, so both calls share one cache entry.
    return blockPicture(QStringLiteral("CommandList32:%1").arg(opcode));
}

// Tag -1 is the pointer arrow, tag -2 the red cross, and any other tag the 16-pixel tile of that
// opcode. Each icon is cached by its tag.
QIcon paletteIcon(int tag) {
    static QHash<int, QIcon> cache;
    auto it = cache.find(tag);
    if (it != cache.end()) {
        return *it;
    }
    QPixmap pm;
    if (tag == -1) {
        pm = drawn(QSize(16, 16), arrow);
    } else if (tag == -2) {
        pm = deleteImage();
    } else {
        pm = typeTile(tag, 16);
    }
    return *cache.insert(tag, QIcon(pm));
}

QCursor pickLabelCursor() {
    // The arrow with a small flag: a label is wanted.
    const QPixmap pm = drawn(QSize(32, 32), [](QPainter& p) {
        arrow(p);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(15, 12), QPointF(15, 28));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(46, 150, 108));
        p.drawPolygon(QPolygonF({QPointF(15.5, 12), QPointF(27, 16), QPointF(15.5, 20)}));
    });
    // The cursor is drawn again on each call. Its hotspot (4, 1) is the arrow's tip, the first
    // point of the polygon in arrow().
    return QCursor(pm, 4, 1);
}

}  // namespace flowchart::ui
