#pragma once
// The waveform area of the main window: the bar above, the amplitude ruler, the
// waveform and the time ruler, drawn by the renderer; the mouse sets the cursor
// and the selection, the wheel zooms, the right button opens the waveform's or
// the ruler's menu.

#include <QWidget>

#include "summary_cache.h"
#include "wave_renderer.h"
#include "wave_view.h"

namespace sonalet::ui {

class WaveformWidget : public QWidget {
    Q_OBJECT
public:
    WaveformWidget(const SoundDocument& doc, view::WaveView& view, const view::SummaryCache& cache,
                   view::WaveRenderer& renderer, QWidget* parent = nullptr);

    // The waveform's rectangle in the widget.
    QRect paintRect() const;
    // The time ruler's rectangle.
    QRect rulerRect() const;

signals:
    // The mouse moved the cursor or the selection.
    void viewChanged();
    void zoomOutRequested();
    void zoomInRequested();
    void waveMenuRequested(const QPoint& globalPos);
    void rulerMenuRequested(const QPoint& globalPos);
    void viewWidthChanged(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const SoundDocument& doc_;
    view::WaveView& view_;
    const view::SummaryCache& cache_;
    view::WaveRenderer& renderer_;
};

}  // namespace sonalet::ui
