/*
 * A widget over a document, view state, summary cache and renderer that it holds by reference and
 * does not own. Painting copies the renderer's image of the whole widget. Presses and drags inside
 * the waveform pass x offsets past the amplitude ruler to the view. Wheel, resize and right-clicks
 * become signals for the owner to act on.
 */
#include "waveform_widget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace sonalet::ui {

using namespace view;

WaveformWidget::WaveformWidget(const SoundDocument& doc, WaveView& view, const SummaryCache& cache,
                               WaveRenderer& renderer, QWidget* parent)
    : QWidget(parent), doc_(doc), view_(view), cache_(cache), renderer_(renderer) {
    setObjectName(QStringLiteral("Paint"));
    // The rendered image covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(kUpBarHeight + kHorizHeight + 60);
    setMouseTracking(false);
}

QRect WaveformWidget::paintRect() const {
    // Without sound the waveform has zero width, so no press can land inside it.
    return QRect(vertWidth(), kUpBarHeight, doc_.hasSound() ? view_.paintWidth() : 0,
                 paintHeight(height()));
}

QRect WaveformWidget::rulerRect() const {
    return QRect(0, height() - kHorizHeight, width(), kHorizHeight);
}

void WaveformWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, renderer_.render(doc_, view_, cache_, size()));
}

void WaveformWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit viewWidthChanged(viewWidthFor(width()));
}

void WaveformWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !doc_.hasSound() || !paintRect().contains(pos)) {
        return;
    }
    view_.mouseDown(pos.x() - vertWidth(), event->modifiers() & Qt::ShiftModifier);
    emit viewChanged();
}

void WaveformWidget::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only while the left button is held and the view reports a drag selection under
    // way.
    if (!(event->buttons() & Qt::LeftButton) || !view_.dragSelecting() || !doc_.hasSound()) {
        return;
    }
    view_.mouseMove(event->position().toPoint().x() - vertWidth());
    emit viewChanged();
}

void WaveformWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The release reaches the view wherever it happens, even without sound.
        view_.mouseUp();
    }
}

void WaveformWidget::wheelEvent(QWheelEvent* event) {
    // Up zooms out, down zooms in; the wheel is always taken.
    if (event->angleDelta().y() > 0) {
        emit zoomOutRequested();
    } else if (event->angleDelta().y() < 0) {
        emit zoomInRequested();
    }
    event->accept();
}

void WaveformWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (rulerRect().contains(event->pos())) {
        emit rulerMenuRequested(event->globalPos());
    } else {
        emit waveMenuRequested(event->globalPos());
    }
}

}  // namespace sonalet::ui
