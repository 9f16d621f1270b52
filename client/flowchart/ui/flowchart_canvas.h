#pragma once
// The flowchart canvas: one widget that paints the diagram from the model and the core's
// geometry (blocks, forks and joins, connector pipes, the current jump's dotted connector,
// the dotted frame) and turns the mouse into the controller's block, connector and canvas
// events. Only what an update exposes is painted; blocks have no widgets of their own.
//
// The canvas shows model coordinates shifted by an origin that keeps blocks pushed left of
// or above 0 (a wide fork's no branch) reachable by scrolling.

#include <QWidget>
#include <array>

#include "flowchart/canvas_controller.h"
#include "flowchart/diagram.h"

namespace flowchart::ui {

class FlowchartCanvas : public QWidget {
    Q_OBJECT
public:
    FlowchartCanvas(Diagram& d, CanvasController& controller, QWidget* parent = nullptr);

    // Model and widget coordinates.
    QPoint toWidget(QPoint model) const { return model - origin_; }
    QPoint toModel(QPoint widget) const { return widget + origin_; }
    // The boxes of a block and a connector in widget coordinates.
    QRect blockRect(int block) const;
    QRect linkRect(int link) const;

    // The smallest size the canvas takes: the scroll area's viewport.
    void setViewportSize(QSize size);

    // The diagram was arranged anew: size, origin and everything repainted.
    void diagramChanged();
    void repaintBlock(int block);
    // Repaints what depends on the controller's state: the frame, the jump's connector and
    // the cursor under the mouse.
    void syncState();

    // What the last paint event drew, for tests and benchmarks.
    int paintedBlocks() const { return paintedBlocks_; }
    int paintedLinks() const { return paintedLinks_; }

signals:
    // Something the mouse did may have changed the controller's state.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Target { None, Block, Link, Canvas };

    void paintBlock(QPainter& p, int index);
    void paintOrdinary(QPainter& p, const TCommand& c, int index);
    void paintFork(QPainter& p, const TCommand& c, int index);
    void paintJoin(QPainter& p, const TCommand& c, int index);
    void paintLink(QPainter& p, int link);
    void paintGoto(QPainter& p);
    void paintFrame(QPainter& p);
    void updateCursor(QPoint widgetPos);
    void moveOver(QPoint widgetPos);
    QRect gotoArea() const;
    std::array<QRect, 4> frameSides() const;

    Diagram& d_;
    CanvasController& c_;
    QPoint origin_;
    QSize viewport_;
    // The control holding the mouse between a left press and its release, as the pressed
    // control keeps the mouse: a block, or the empty canvas.
    Target captured_ = Target::None;
    int capturedBlock_ = -1;
    // What was shown last, so that a change repaints the old place too.
    QRect shownGoto_;
    std::array<QRect, 4> shownFrame_{};
    QString hint_;
    QPoint lastMouse_{-1, -1};  // where the mouse was last seen on the canvas
    int paintedBlocks_ = 0;
    int paintedLinks_ = 0;
};

}  // namespace flowchart::ui
