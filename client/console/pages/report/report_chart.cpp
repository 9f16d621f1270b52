#include "report_chart.h"

#include <QGraphicsLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "report_labels.h"
#include "report_marks.h"

namespace {

// The axis position of a cell's start: the milliseconds of its reading (the cells are cut on
// the clock's readings), so every hour is as wide as the next, also on the days the clock changes.
qreal msecsOf(tdt::TDateTime t) {
    return static_cast<qreal>(tdt::readingMs(t));
}

tdt::TDateTime timeOf(qreal ms) {
    return tdt::fromReadingMs(static_cast<qint64>(std::llround(ms)));
}

QFont sized(QFont f, int points) {
    f.setPointSize(points);
    return f;
}

const QColor kPointColour(0xFF, 0x00, 0x00);      // red
const QColor kAxisTitleColour(0x00, 0x00, 0xFF);  // blue

}  // namespace

ReportChart::ReportChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("ReportChart"));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);  // zoom off

    QChart* c = chart();
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor(0xCC, 0xFF, 0xFF));
    c->setBackgroundBrush(background);
    c->legend()->hide();
    c->setTitleFont(sized(c->titleFont(), 12));

    axisX_ = new QCategoryAxis;
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX_->setTitleText(QStringLiteral("Время"));
    axisX_->setTitleFont(sized(axisX_->titleFont(), 12));
    axisX_->setTitleBrush(kAxisTitleColour);
    axisY_ = new QValueAxis;
    // The chart writes this title itself, on two lines when the plot is too low for
    // one (Qt Charts would shorten it): the room for two lines is kept left of the axis.
    axisY_->setTitleText(QStringLiteral("Количество событий"));
    axisY_->setTitleFont(sized(axisY_->titleFont(), 12));
    axisY_->setTitleBrush(kAxisTitleColour);
    axisY_->setTitleVisible(false);
    // Narrow margins round the plot give it the height of a line more on a low page.
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setMargins(QMargins(6 + 2 * QFontMetrics(axisY_->titleFont()).lineSpacing(), 4, 12, 4));
    axisY_->setLabelFormat(QStringLiteral("%d"));
    c->addAxis(axisX_, Qt::AlignBottom);
    c->addAxis(axisY_, Qt::AlignLeft);
    // As many labels as the plot's width holds, once the chart is laid out and
    // wherever it is panned to.
    connect(c, &QChart::plotAreaChanged, this, [this] { fitTicks(); });
    connect(axisX_, &QValueAxis::rangeChanged, this, [this] { fitTicks(); });
    // The values are drawn over the scene: redrawn whenever the plot moves.
    connect(c, &QChart::plotAreaChanged, viewport(), qOverload<>(&QWidget::update));
    connect(axisX_, &QValueAxis::rangeChanged, viewport(), qOverload<>(&QWidget::update));
}

void ReportChart::draw(const Drawing& d) {
    QChart* c = chart();
    points_ = nullptr;
    c->removeAllSeries();
    c->setTitle(d.title);
    period_ = d.period;
    marks_ = d.marks;

    const qreal cellMs = d.period.cell * 60000.0;
    auto* points = new QLineSeries;  // the line, or the bars' values
    QAreaSeries* bars = nullptr;
    int32_t top = 0;
    int64_t sum = 0;
    if (d.bars) {
        // Each bar fills its cell, from the cell's start to the next one's; an
        // empty cell has none, the outline runs along the axis there.
        auto* outline = new QLineSeries;
        QList<QPointF> edge;
        for (size_t i = 0; i < d.counts.size(); ++i) {
            if (d.counts[i] == 0) {
                continue;
            }
            const qreal x0 = msecsOf(report::cellStart(d.period, static_cast<int>(i)));
            const qreal y = d.counts[i];
            edge << QPointF(x0, 0) << QPointF(x0, y) << QPointF(x0 + cellMs, y)
                 << QPointF(x0 + cellMs, 0);
        }
        outline->replace(edge);
        bars = new QAreaSeries(outline);
        outline->setParent(bars);  // an area series does not own its edge
        QLinearGradient fill(0, 0, 0, 1);
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        fill.setColorAt(0, kPointColour);
        fill.setColorAt(1, QColor(0xFF, 0xC0, 0xC0));
        bars->setBrush(fill);
        bars->setPen(QPen(kPointColour.darker(150), 1));
        points->setPen(QPen(Qt::transparent));
    } else {
        points->setPen(QPen(kPointColour, 2));
        points->setPointsVisible(true);
    }
    QList<QPointF> values;
    values.reserve(static_cast<qsizetype>(d.counts.size()));
    for (size_t i = 0; i < d.counts.size(); ++i) {
        const qreal x = msecsOf(report::cellStart(d.period, static_cast<int>(i)));
        values << QPointF(d.bars ? x + cellMs / 2 : x, d.counts[i]);
        top = std::max(top, d.counts[i]);
        sum += d.counts[i];
    }
    points->replace(values);
    points->setColor(d.bars ? QColor(Qt::transparent) : kPointColour);
    if (bars) {
        c->addSeries(bars);
        bars->attachAxis(axisX_);
        bars->attachAxis(axisY_);
    }
    // The points stay even when the bars hide them: the values are written at them.
    c->addSeries(points);
    points->attachAxis(axisX_);
    points->attachAxis(axisY_);
    points_ = points;

    // Counts are whole numbers: ticks at whole values; nothing counted shows 0 to 1.
    if (sum > 0) {
        axisY_->setRange(0, top + std::max(1, top / 10));
        if (top <= 10) {
            axisY_->setTickCount(top + 2);
        } else {
            axisY_->applyNiceNumbers();
        }
    } else {
        axisY_->setRange(0, 1);
        axisY_->setTickCount(2);
    }
    // The values are written over the scene, outside the series' items: the scene repaints
    // only what its items changed, so the values shown or taken away need the whole view.
    viewport()->update();
}

void ReportChart::setWindow(int first, int length) {
    const auto [min, max] = report::viewWindow(period_, first, length);
    axisX_->setRange(msecsOf(min), msecsOf(max));
    fitTicks();
}

int ReportChart::labelWidth() const {
    const QString sample =
        QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)).toString(report::axisFormat(period_));
    return QFontMetrics(axisX_->labelsFont()).horizontalAdvance(sample);
}

void ReportChart::fitTicks() {
    if (fitting_) {
        return;
    }
    fitting_ = true;
    // A label stands centred on its boundary and is shown only whole inside the plot:
    // the boundaries half a label from the plot's edges are not labelled, and the
    // labels keep a gap between them. The room is guessed from a sample label, then
    // narrowed while the real labels would stand closer than that.
    const QFontMetrics fm(axisX_->labelsFont());
    const qreal plotWidth = chart()->plotArea().width();
    const qreal span = axisX_->max() - axisX_->min();
    const int gap = fm.horizontalAdvance(QStringLiteral("  ")) + 8;
    int width = labelWidth();
    int room = plotWidth > width ? static_cast<int>((plotWidth - width) / (width + gap)) + 1 : 1;
    std::vector<int> cells;
    for (;;) {
        const qreal halfLabel = plotWidth > 0 ? span * (width / 2.0 + 1) / plotWidth : span;
        cells = halfLabel * 2 < span ? report::tickCells(period_, timeOf(axisX_->min() + halfLabel),
                                                         timeOf(axisX_->max() - halfLabel), room)
                                     : std::vector<int>{};
        int widest = 0;
        for (int i : cells) {
            widest = std::max(widest, fm.horizontalAdvance(report::pointLabel(period_, i)));
        }
        const qreal apart = cells.size() > 1 ? (msecsOf(report::cellStart(period_, cells[1])) -
                                                msecsOf(report::cellStart(period_, cells[0]))) *
                                                   plotWidth / span
                                             : plotWidth;
        if ((widest <= width && apart >= widest + gap) || cells.size() <= 1) {
            break;
        }
        width = std::max(width, widest);
        room = std::min(room, static_cast<int>(cells.size()) - 1);
    }
    for (const QString& label : axisX_->categoriesLabels()) {
        axisX_->remove(label);
    }
    // Each label stands at the end of its category: the first one's start lies
    // before the range, so that no unlabelled tick shows.
    axisX_->setStartValue(axisX_->min() - 1);
    for (int i : cells) {
        axisX_->append(report::pointLabel(period_, i), msecsOf(report::cellStart(period_, i)));
    }
    fitting_ = false;
}

QStringList ReportChart::yTitleLines() const {
    return report::titleLines(axisY_->titleText(), QFontMetricsF(axisY_->titleFont()),
                              chart()->plotArea().height());
}

void ReportChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    QChart* c = chart();
    const QRectF plot = c->mapToScene(c->plotArea()).boundingRect();
    drawYTitle(painter, plot);
    if (!marks_ || points_ == nullptr) {
        return;
    }
    const QFontMetrics fm(font());
    painter->save();
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::WindowText));
    for (const QPointF& value : points_->points()) {
        // A cell with nothing counted needs no figure on the axis.
        if (value.y() == 0) {
            continue;
        }
        const QPointF at = c->mapToScene(c->mapToPosition(value, points_));
        if (at.x() < plot.left() - 0.5 || at.x() > plot.right() + 0.5) {
            continue;
        }
        const QString text = QString::number(static_cast<qint64>(value.y()));
        const QSizeF size(fm.horizontalAdvance(text) + 4, fm.height());
        painter->drawText(report::markBox(at, size, plot), Qt::AlignCenter, text);
    }
    painter->restore();
}

void ReportChart::drawYTitle(QPainter* painter, const QRectF& plot) {
    const QStringList lines = yTitleLines();
    const QFontMetricsF fm(axisY_->titleFont());
    // Rotated a quarter turn back: the lines run upwards, the first one leftmost,
    // the block centred on the plot's height in the room kept for it.
    const QRectF chartBox = chart()->mapToScene(chart()->rect()).boundingRect();
    const qreal room = 2 * fm.lineSpacing();
    const qreal left = chartBox.left() + chart()->margins().left() - room;
    const qreal block = lines.size() * fm.lineSpacing();
    painter->save();
    painter->setFont(axisY_->titleFont());
    painter->setPen(QPen(kAxisTitleColour));
    painter->translate(left + (room - block) / 2, plot.center().y());
    painter->rotate(-90);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF line(-plot.height() / 2, i * fm.lineSpacing(), plot.height(),
                          fm.lineSpacing());
        painter->drawText(line, Qt::AlignCenter, lines[i]);
    }
    painter->restore();
}

void ReportChart::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        panning_ = true;
        lastPan_ = e->pos();
        setCursor(Qt::ClosedHandCursor);
        e->accept();
        return;
    }
    QChartView::mousePressEvent(e);
}

void ReportChart::mouseMoveEvent(QMouseEvent* e) {
    if (panning_) {
        // Horizontal panning only.
        chart()->scroll(lastPan_.x() - e->pos().x(), 0);
        lastPan_ = e->pos();
        e->accept();
        return;
    }
    QChartView::mouseMoveEvent(e);
}

void ReportChart::mouseReleaseEvent(QMouseEvent* e) {
    if (panning_ && e->button() == Qt::LeftButton) {
        panning_ = false;
        unsetCursor();
        e->accept();
        return;
    }
    QChartView::mouseReleaseEvent(e);
}

void ReportChart::print(QPrinter& printer) {
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const int mx = page.width() * 5 / 100;
    const int my = page.height() * 5 / 100;
    render(&painter, page.adjusted(mx, my, -mx, -my), QRect(), Qt::KeepAspectRatio);
}
