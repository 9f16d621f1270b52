/*
 * Paints a Diagram model and passes mouse input to a CanvasController. diagramChanged sets origin_
 * from the diagram bounds, clamped so it is never positive, and sizes the widget to the bounds
 * plus a margin, or to the viewport if that is larger. Widget coordinates are model coordinates
 * shifted by -origin_. paintEvent draws the connectors, then the blocks, then the jump arrow and
 * the selection frame, and skips items outside the exposed region. A left press on a block or on
 * empty canvas captures the mouse until release, so drags keep going to it. After each event
 * syncState repaints only the changed jump and frame areas, caching them in shownGoto_ and
 * shownFrame_, and refreshes the cursor.
 */
#include "flowchart/ui/flowchart_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "flowchart/layout.h"
#include "flowchart/paint_geometry.h"
#include "flowchart/ui/block_pictures.h"
#include "program/opcode.h"

namespace flowchart::ui {

namespace {

// Room right of and below the diagram.
constexpr int kMargin = 20;

// Lines between inclusive pixel coordinates.
void hline(QPainter& p, int x1, int x2, int y) {
    // The ends are ordered so callers may pass them either way round.
    p.drawLine(std::min(x1, x2), y, std::max(x1, x2), y);
}
void vline(QPainter& p, int x, int y1, int y2) {
    p.drawLine(x, std::min(y1, y2), x, std::max(y1, y2));
}

// Qt measures a dash pattern in pen widths, so with width 1 this gives 6 pixels drawn and 3
// skipped; forceSolid ignores the dashed style.
QPen penOf(const FramePen& f, bool forceSolid = false) {
    QPen pen(f.color);
    pen.setWidth(1);
    if (f.style == PenStyle::Dashed && !forceSolid) {
        pen.setStyle(Qt::CustomDashLine);
        pen.setDashPattern({6, 3});
    }
    return pen;
}

// An outline from (x1, y1) to (x2, y2), corners inclusive; a 2-pixel pen adds a second
// outline just inside.
void outline(QPainter& p, int x1, int y1, int x2, int y2, const FramePen& f, bool solid = false) {
    p.setPen(penOf(f, solid));
    // Each pass k draws one outline inset by k, so width 2 on (0,0)-(9,9) also draws (1,1)-(8,8).
    for (int k = 0; k < f.width; ++k) {
        hline(p, x1 + k, x2 - k, y1 + k);
        vline(p, x2 - k, y1 + k, y2 - k);
        hline(p, x2 - k, x1 + k, y2 - k);
        vline(p, x1 + k, y2 - k, y1 + k);
    }
}

// A polyline drawn with the frame's pen, one pixel further for a 2-pixel pen.
void leads(QPainter& p, const std::array<QPoint, 3>& pts, const FramePen& f) {
    // Only the colour and width of f are used, so leads are solid even for a dashed frame pen.
    QPen pen(f.color);
    pen.setWidth(f.width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

void pixel(QPainter& p, int x, int y, const QColor& c) {
    // A 1×1 fill sets one pixel whatever pen is active.
    p.fillRect(x, y, 1, 1, c);
}

// Any value not listed, PickLabel included, falls to the arrow here; updateCursor handles
// PickLabel before calling this.
Qt::CursorShape shapeOf(CanvasCursor c) {
    switch (c) {
        case CanvasCursor::HandPoint:
            return Qt::PointingHandCursor;
        case CanvasCursor::Drag:
            return Qt::DragCopyCursor;
        case CanvasCursor::NoDrop:
        case CanvasCursor::No:
            return Qt::ForbiddenCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace

FlowchartCanvas::FlowchartCanvas(Diagram& d, CanvasController& controller, QWidget* parent)
    : QWidget(parent), d_(d), c_(controller) {
    setObjectName(QStringLiteral("sbPrgContent"));
    // Mouse tracking delivers moves with no button held, which the hover hints and cursor updates
    // need.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent fills its own area white, so Qt is told not to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

QRect FlowchartCanvas::blockRect(int block) const {
    const TCommand& c = d_.CmdArray[block];
    return QRect(toWidget(QPoint(c.Left, c.Top)), QSize(c.Width, c.Height));
}

QRect FlowchartCanvas::linkRect(int link) const {
    return linkGeometry(d_, link).box.translated(-origin_);
}

// The viewport size is the minimum canvas size, so the canvas always fills the scroll area.
void FlowchartCanvas::setViewportSize(QSize size) {
    viewport_ = size;
    diagramChanged();
}

void FlowchartCanvas::diagramChanged() {
    int right = 0;
    int bottom = 0;
    QPoint origin(0, 0);
    // Example: bounds Left -30, Top 10, Right 400, Bottom 500 give origin (-30, 0), width
    // 400+30+20 = 450 and height 500+20 = 520. A positive Left or Top leaves the origin at 0.
    if (!d_.CmdArray.empty()) {
        const TFrameRect b = commandsBounds(d_);
        origin = QPoint(std::min(0, b.Left), std::min(0, b.Top));
        right = b.Right - origin.x() + kMargin;
        bottom = b.Bottom - origin.y() + kMargin;
    }
    origin_ = origin;
    const QSize size(std::max(right, viewport_.width()), std::max(bottom, viewport_.height()));
    // resize is called only when the size actually changes.
    if (size != this->size()) {
        resize(size);
    }
    // The caches are reset because update() repaints everything anyway.
    shownGoto_ = gotoArea();
    shownFrame_ = frameSides();
    update();
}

void FlowchartCanvas::repaintBlock(int block) {
    // Invalid indices are ignored.
    if (d_.validBlock(block)) {
        update(blockRect(block));
    }
}

QRect FlowchartCanvas::gotoArea() const {
    const GotoGeometry g = gotoGeometry(d_, c_.selection().CurrentCommand);
    // A null QRect united with another gives the other, so r is null only when neither part is
    // visible.
    QRect r;
    if (g.horVisible) {
        r |= g.hor;
    }
    if (g.vertVisible) {
        r |= g.vert;
    }
    // The area is grown by one pixel on each side so lines drawn on its edges are repainted.
    return r.isNull() ? QRect() : r.translated(-origin_).adjusted(-1, -1, 1, 1);
}

std::array<QRect, 4> FlowchartCanvas::frameSides() const {
    if (!c_.frameVisible()) {
        // A hidden frame gives four null rects, so comparing with shownFrame_ still detects the
        // frame disappearing.
        return {};
    }
    auto sides =
        selectionFrameSides(c_.frameRect(), c_.framePosition().x(), c_.framePosition().y());
    for (QRect& s : sides) {
        s.translate(-origin_);
    }
    return sides;
}

void FlowchartCanvas::syncState() {
    // Both the old and new areas are invalidated so the old drawing is erased and the new one
    // painted. The cursor is refreshed because controller state may have changed under a still
    // mouse.
    const QRect g = gotoArea();
    if (g != shownGoto_) {
        update(shownGoto_);
        update(g);
        shownGoto_ = g;
    }
    const auto sides = frameSides();
    if (sides != shownFrame_) {
        for (const QRect& s : shownFrame_) {
            update(s);
        }
        for (const QRect& s : sides) {
            update(s);
        }
        shownFrame_ = sides;
    }
    updateCursor(lastMouse_);
}

// Painting

void FlowchartCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The painter is clipped to the region; only what meets it is drawn.
    const QRegion& area = event->region();
    // Only the bounding rect of the region is filled; clipping keeps the painting inside the
    // region itself.
    p.fillRect(event->rect(), Qt::white);
    paintedBlocks_ = 0;
    paintedLinks_ = 0;
    // Connectors go first so the blocks are drawn over their ends.
    for (int j = 0; j < d_.linkCount(); ++j) {
        if (area.intersects(linkRect(j))) {
            paintLink(p, j);
            ++paintedLinks_;
        }
    }
    for (int i = 0; i < d_.blockCount(); ++i) {
        if (area.intersects(blockRect(i))) {
            paintBlock(p, i);
            ++paintedBlocks_;
        }
    }
    // The jump's connector and the frame stay in front of the blocks.
    if (area.intersects(shownGoto_)) {
        paintGoto(p);
    }
    // The frame has no region test; clipping limits what it draws.
    paintFrame(p);
}

void FlowchartCanvas::paintBlock(QPainter& p, int index) {
    const TCommand& c = d_.CmdArray[index];
    // The translate and clip put each block in its own local coordinates from (0,0) and stop it
    // drawing outside its rectangle.
    p.save();
    p.translate(toWidget(QPoint(c.Left, c.Top)));
    p.setClipRect(0, 0, c.Width, c.Height);
    // The begin and end blocks are only their picture, with no frame.
    if (c.Opcode == opBegin || c.Opcode == opEnd) {
        p.drawPixmap(0, 0, blockPicture(c.Picture));
    } else if (c.isFork()) {
        paintFork(p, c, index);
    } else if (c.isJoin()) {
        paintJoin(p, c, index);
    } else {
        paintOrdinary(p, c, index);
    }
    p.restore();
}

void FlowchartCanvas::paintOrdinary(QPainter& p, const TCommand& c, int index) {
    const int current = c_.selection().CurrentCommand;
    const FramePen pen = framePen(d_, index, current, c_.hoverCommand());
    // The frame's corners as drawn, right and bottom edges exclusive.
    const QRect r = blockFrame(c, index == current);
    // QRect::right() is left+width-1, so for r = (0,0, 40×30) the outline runs from (0,0) to
    // (38,28).
    outline(p, r.left(), r.top(), r.right() - 1, r.bottom() - 1, pen);
    p.drawPixmap(5, 5, blockPicture(c.Picture));
}

void FlowchartCanvas::paintFork(QPainter& p, const TCommand& c, int index) {
    const FramePen pen = framePen(d_, index, c_.selection().CurrentCommand, c_.hoverCommand());
    const ForkShape s = forkShape(c);
    const QPixmap& picture = blockPicture(c.Picture);
    // The picture is centred horizontally on pictureCentreX and vertically in the block.
    p.drawPixmap(s.pictureCentreX - picture.width() / 2, (c.Height - picture.height()) / 2,
                 picture);

    QFont f = font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::black);
    p.setBackground(Qt::white);
    // An opaque white background makes the labels blank out any line drawn under them.
    p.setBackgroundMode(Qt::OpaqueMode);
    const QFontMetrics fm(f);
    p.drawText(QRect(s.noText, QSize(fm.horizontalAdvance(QStringLiteral("Нет")), fm.height())),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Нет"));
    const int yesWidth = fm.horizontalAdvance(QStringLiteral("Да"));
    // "Да" is placed so it ends one pixel before yesTextEnd: with a width of 14 and an end of 100
    // it starts at x 85.
    p.drawText(QRect(s.yesTextEnd - yesWidth - 1, 0, yesWidth, fm.height()),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Да"));
    p.setBackgroundMode(Qt::TransparentMode);

    // The diamond is always solid in the frame's colour and width, even when the frame pen is
    // dashed.
    QPen solid(pen.color);
    solid.setWidth(pen.width);
    p.setPen(solid);
    const auto& dm = s.diamond;
    // The upper and lower halves are drawn as two polylines through points 0-1-2 and 0-3-2.
    p.drawPolyline(QPolygon({dm[0], dm[1], dm[2]}));
    p.drawPolyline(QPolygon({dm[0], dm[3], dm[2]}));
    leads(p, s.noLead, pen);
    leads(p, s.yesLead, pen);
}

void FlowchartCanvas::paintJoin(QPainter& p, const TCommand& c, int index) {
    FramePen pen = framePen(d_, index, c_.selection().CurrentCommand, c_.hoverCommand());
    // A join is drawn with the current-block pen while its paired fork is current, so the pair
    // shows together; an unpaired join (PairIndex < 0) never matches.
    const bool forkCurrent = c.PairIndex >= 0 && c.PairIndex == c_.selection().CurrentCommand;
    if (forkCurrent) {
        pen = FramePen{kCurrentFrame, PenStyle::Solid, 2};
    }
    const JoinShape s = joinShape(c);
    outline(p, s.box.left(), s.box.top(), s.box.right() - 1, s.box.bottom() - 1, pen);
    leads(p, s.noLead, FramePen{pen.color, PenStyle::Solid, pen.width});
    leads(p, s.yesLead, FramePen{pen.color, PenStyle::Solid, pen.width});
}

void FlowchartCanvas::paintLink(QPainter& p, int link) {
    const LinkGeometry g = linkGeometry(d_, link);
    const QRect box = g.box.translated(-origin_);
    const int h = box.height();
    // Connectors with no height draw nothing.
    if (h <= 0) {
        return;
    }
    p.save();
    p.translate(box.topLeft());
    // Five one-pixel columns shade the pipe symmetrically from its edges to its centre.
    const QColor columns[5] = {kPipeOuter, kPipeInner, kPipeCentre, kPipeInner, kPipeOuter};
    const int from = g.cappedTop ? 2 : 0;
    // A pointed end leaves the last two rows to the point.
    const int to = g.pointedEnd ? h - 3 : h - 1;
    for (int x = 0; x < 5; ++x) {
        // Example: h = 10, capped and pointed, fills rows 2..7, leaving rows 0-1 to the cap and
        // 8-9 to the point. With h = 3 the range is 2..0 and the fill is skipped.
        if (to >= from) {
            p.fillRect(x, from, 1, to - from + 1, columns[x]);
        }
    }
    if (g.cappedTop) {
        pixel(p, 1, 1, kPipeOuter);
        pixel(p, 2, 0, kPipeOuter);
        pixel(p, 3, 1, kPipeOuter);
        pixel(p, 2, 1, kPipeInner);
    }
    // The h >= 2 test keeps the point's rows from going above the box.
    if (g.pointedEnd && h >= 2) {
        pixel(p, 1, h - 2, kPipeOuter);
        pixel(p, 3, h - 2, kPipeOuter);
        pixel(p, 2, h - 2, kPipeInner);
        pixel(p, 2, h - 1, kPipeOuter);
    }
    p.restore();
}

void FlowchartCanvas::paintGoto(QPainter& p) {
    const int go = c_.selection().CurrentCommand;
    const GotoGeometry g = gotoGeometry(d_, go);
    if (!g.horVisible && !g.vertVisible) {
        return;
    }
    const TCommand& G = d_.CmdArray[go];
    // The label block is reached through the jump's PairIndex.
    const TCommand& L = d_.CmdArray[G.PairIndex];
    p.save();
    p.translate(-origin_);
    QPen dotted(kGotoLink);
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    // A label to the left of the jump puts the arrow at the left end pointing left, dir -1.
    const bool labelLeft = L.Left < G.Left;
    // The arrow's tip and the direction it points in (+1 right, -1 left).
    QPoint tip;
    int dir = 0;
    if (g.horVisible) {
        const int y = g.hor.top() + g.hor.height() / 2;
        hline(p, g.hor.left(), g.hor.right(), y);
        tip = labelLeft ? QPoint(g.hor.left(), y) : QPoint(g.hor.right(), y);
        dir = labelLeft ? -1 : 1;
    }
    if (g.vertVisible) {
        // Along the side away from the horizontal part.
        const bool outerRight = !g.horVisible || labelLeft;
        const int x = outerRight ? g.vert.right() : g.vert.left();
        vline(p, x, g.vert.top(), g.vert.bottom());
        if (!g.horVisible) {
            // Beside the label only: a short stroke back to the label at its middle height.
            const int y = L.Top + L.Height / 2;
            hline(p, L.right(), x, y);
            tip = QPoint(L.right(), y);
            dir = -1;
        }
    }
    p.setPen(QPen(kGotoLink));
    // The early return means tip and dir are always set here. Example: tip (100,50) with dir 1
    // fills rows 49-51 from x 94 to 100, and the barbs run to (94,47) and (94,53).
    for (int k = 0; k < 3; ++k) {
        hline(p, tip.x() - dir * 6, tip.x(), tip.y() - 1 + k);
    }
    p.drawLine(tip, tip + QPoint(-dir * 6, -3));
    p.drawLine(tip, tip + QPoint(-dir * 6, 3));
    p.restore();
}

void FlowchartCanvas::paintFrame(QPainter& p) {
    if (!c_.frameVisible()) {
        return;
    }
    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    for (const QRect& s : shownFrame_) {
        // A side one pixel wide is treated as vertical; any other side is drawn as a horizontal
        // line along its top.
        if (s.width() == 1) {
            vline(p, s.left(), s.top(), s.bottom());
        } else {
            hline(p, s.left(), s.right(), s.top());
        }
    }
}

// Mouse

void FlowchartCanvas::updateCursor(QPoint widgetPos) {
    const QPoint m = toModel(widgetPos);
    // A block's cursor wins over a connector's, and the canvas cursor applies otherwise. A
    // position outside the widget, such as a stale lastMouse_, counts as empty canvas.
    const int block = rect().contains(widgetPos) ? blockAt(d_, m) : -1;
    CanvasCursor cursor = c_.canvasCursor();
    if (block >= 0) {
        cursor = c_.blockCursor(block);
    } else if (rect().contains(widgetPos) && linkAt(d_, m) >= 0) {
        cursor = c_.linkCursor();
    }
    if (cursor == CanvasCursor::PickLabel) {
        setCursor(pickLabelCursor());
    } else {
        setCursor(shapeOf(cursor));
    }
}

void FlowchartCanvas::mousePressEvent(QMouseEvent* event) {
    // lastMouse_ is kept so syncState can refresh the cursor later without a mouse event.
    lastMouse_ = event->position().toPoint();
    const QPoint m = toModel(lastMouse_);
    const bool left = event->button() == Qt::LeftButton;
    // Other buttons return at once, with no syncState and no stateChanged.
    if (!left && event->button() != Qt::RightButton) {
        return;
    }
    const MouseButton button = left ? MouseButton::Left : MouseButton::Right;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QToolTip::hideText();
    if (const int block = blockAt(d_, m); block >= 0) {
        const TCommand& c = d_.CmdArray[block];
        // Only the left button captures; after a right press, later moves are treated as hover.
        if (left) {
            captured_ = Target::Block;
            capturedBlock_ = block;
        }
        // The controller receives the press offset from the block's top-left corner.
        c_.blockMouseDown(block, button, shift, ctrl, m - QPoint(c.Left, c.Top));
    } else if (const int link = linkAt(d_, m); link >= 0) {
        if (left) {
            // Right presses on a connector reach no controller call.
            c_.linkMouseDown(link);
        }
    } else {
        if (left) {
            captured_ = Target::Canvas;
        }
        setFocus(Qt::MouseFocusReason);
        c_.canvasMouseDown(button, m);
    }
    syncState();
    emit stateChanged();
}

void FlowchartCanvas::moveOver(QPoint widgetPos) {
    const QPoint m = toModel(widgetPos);
    QString hint;
    // While a block is captured, moves go to it even when the mouse is off it; validBlock covers a
    // block that no longer exists.
    if (captured_ == Target::Block && d_.validBlock(capturedBlock_)) {
        const TCommand& c = d_.CmdArray[capturedBlock_];
        // -origin_ is the shift from model to widget coordinates.
        hint = c_.blockMouseMove(capturedBlock_, m - QPoint(c.Left, c.Top), -origin_);
    } else if (captured_ == Target::Canvas) {
        c_.canvasMouseMove(m);
    } else if (const int block = blockAt(d_, m); block >= 0) {
        const TCommand& c = d_.CmdArray[block];
        hint = c_.blockMouseMove(block, m - QPoint(c.Left, c.Top), -origin_);
    } else if (const int link = linkAt(d_, m); link >= 0) {
        c_.linkMouseMove(link);
    } else {
        c_.canvasMouseMove(m);
    }
    // Hints use '\r' line breaks and are converted for the tooltip.
    hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The tooltip is reset only when the text changes, hiding the shown one so the new text is not
    // stuck behind it.
    if (hint != hint_) {
        QToolTip::hideText();
        hint_ = hint;
        setToolTip(hint);
    }
}

void FlowchartCanvas::mouseMoveEvent(QMouseEvent* event) {
    lastMouse_ = event->position().toPoint();
    moveOver(lastMouse_);
    syncState();
}

void FlowchartCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button captures on press, so other releases are ignored.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Target was = captured_;
    captured_ = Target::None;
    if (was == Target::Block) {
        c_.blockMouseUp(capturedBlock_, MouseButton::Left);
    } else if (was == Target::Canvas) {
        c_.canvasMouseUp();
        // A release on empty canvas sends mouse-up, then a click, in that order.
        c_.canvasClick();
    }
    // The captured block is cleared on every left release, whatever was captured.
    capturedBlock_ = -1;
    syncState();
    emit stateChanged();
}

}  // namespace flowchart::ui
