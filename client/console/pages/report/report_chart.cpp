#include "report_chart.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "report_labels.h"

namespace {

// The axis position of a moment: milliseconds since the Unix epoch. The time
// zone is looked up once per day, not once per point.
class AxisTime {
public:
    qreal operator()(tdt::TDateTime t) {
        const double day = std::floor(t);
        if (day != day_) {
            day_ = day;
            dayMs_ = static_cast<qreal>(tdt::toDateTime(day).toMSecsSinceEpoch());
        }
        return dayMs_ + (t - day) * tdt::kMsPerDay;
    }

private:
    double day_ = std::nan("");
    qreal dayMs_ = 0;
};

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

    axisX_ = new QDateTimeAxis;
    axisX_->setTitleText(QStringLiteral("Время"));
    axisX_->setTitleFont(sized(axisX_->titleFont(), 12));
    axisX_->setTitleBrush(kAxisTitleColour);
    axisY_ = new QValueAxis;
    axisY_->setTitleText(QStringLiteral("Количество событий"));
    axisY_->setTitleFont(sized(axisY_->titleFont(), 12));
    axisY_->setTitleBrush(kAxisTitleColour);
    axisY_->setLabelFormat(QStringLiteral("%d"));
    c->addAxis(axisX_, Qt::AlignBottom);
    c->addAxis(axisY_, Qt::AlignLeft);
    // As many labels as the plot's width holds, once the chart is laid out.
    connect(c, &QChart::plotAreaChanged, this, [this] { fitTicks(); });
}

void ReportChart::draw(const Drawing& d) {
    QChart* c = chart();
    c->removeAllSeries();
    c->setTitle(d.title);
    period_ = d.period;
    axisX_->setFormat(report::axisFormat(d.period));

    const qreal cellMs = d.period.cell * 60000.0;
    AxisTime msecsOf;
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
    points->setPointLabelsVisible(d.marks);
    points->setPointLabelsFormat(QStringLiteral("@yPoint"));
    points->setPointLabelsClipping(true);
    if (bars) {
        c->addSeries(bars);
        bars->attachAxis(axisX_);
        bars->attachAxis(axisY_);
    }
    if (bars && !d.marks) {
        delete points;  // bars without their values need no points
    } else {
        c->addSeries(points);
        points->attachAxis(axisX_);
        points->attachAxis(axisY_);
    }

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
}

void ReportChart::setWindow(int first, int length) {
    const auto [min, max] = report::viewWindow(period_, first, length);
    // The minimum goes first far back, so that the new maximum is never below it.
    axisX_->setMin(QDateTime::fromMSecsSinceEpoch(0));
    axisX_->setMax(tdt::toDateTime(max));
    axisX_->setMin(tdt::toDateTime(min));
    windowCells_ = length + 1;
    fitTicks();
}

void ReportChart::fitTicks() {
    const QString sample =
        QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)).toString(axisX_->format());
    const int labelWidth = fontMetrics().horizontalAdvance(sample) + 24;
    const int room = std::max(2, static_cast<int>(chart()->plotArea().width()) / labelWidth + 1);
    axisX_->setTickCount(report::tickCount(windowCells_, room));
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
