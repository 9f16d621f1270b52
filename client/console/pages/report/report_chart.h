#pragma once
// The report's chart: the counts of one series per time cell as a line or as
// bars over a date-time axis, a window of cells shown at a time, panned with
// the mouse and printed.

#include <QtCharts/QChartView>
#include <vector>

#include "report_cells.h"

class QCategoryAxis;
class QLineSeries;
class QPrinter;
class QValueAxis;

class ReportChart : public QChartView {
    Q_OBJECT
public:
    struct Drawing {
        report::ReportPeriod period;
        std::vector<int32_t> counts;  // one per cell
        QString title;                // the whole title, "График ..."
        bool bars = false;            // "Прямоугольник"; else "Линия"
        bool marks = false;           // the values written at the points
    };

    explicit ReportChart(QWidget* parent = nullptr);

    void draw(const Drawing& d);
    // Shows cells `first` .. `first` + `length` + 1 (udViewLen and TrackStart).
    void setWindow(int first, int length);

    // The bottom axis in milliseconds since the Unix epoch, labelled at cell
    // boundaries only.
    QCategoryAxis* axisX() const { return axisX_; }
    QValueAxis* axisY() const { return axisY_; }
    // The vertical axis' title as the chart writes it, line by line.
    QStringList yTitleLines() const;
    // Prints the chart on one page with a margin of 5 % on each side.
    void print(QPrinter& printer);

protected:
    // The values at the points, when asked for, drawn inside the plot.
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Labels the cell boundaries in the axis' range, as many as the plot's
    // width holds.
    void fitTicks();
    // Writes the vertical axis' title left of its labels.
    void drawYTitle(QPainter* painter, const QRectF& plot);
    // The width of a cell start's label.
    int labelWidth() const;

    QCategoryAxis* axisX_;
    QValueAxis* axisY_;
    report::ReportPeriod period_;
    QLineSeries* points_ = nullptr;  // one point per cell, the values' anchors
    bool marks_ = false;
    bool fitting_ = false;
    bool panning_ = false;
    QPoint lastPan_;
};
