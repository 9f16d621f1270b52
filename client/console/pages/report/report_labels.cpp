#include "report_labels.h"

#include <cmath>

#include "report_count.h"

namespace report {

bool wholeDays(int cell) {
    return cell > 0 && cell % 1440 == 0;
}

QString cellLabel(const ReportPeriod& p, int i) {
    const QDateTime t = tdt::toDateTime(cellStart(p, i));
    return wholeDays(p.cell) ? tdt::shortDate(t) : tdt::dateTime(t);
}

QString pointLabel(const ReportPeriod& p, int i) {
    const QDateTime t = tdt::toDateTime(cellStart(p, i));
    if (wholeDays(p.cell)) {
        return tdt::shortDate(t);
    }
    if (tdt::toDateTime(p.begin).date() == tdt::toDateTime(p.end).date()) {
        return tdt::longTime(t);
    }
    return tdt::dateTime(t);
}

QString cellLengthText(int cell) {
    if (cell < 60 || cell % 60 != 0) {
        return QString::number(cell) + QStringLiteral(" мин.");
    }
    if (cell < 1440 || cell % 1440 != 0) {
        return QString::number(cell / 60) + QStringLiteral(" час.");
    }
    return QString::number(cell / 1440) + QStringLiteral(" сут.");
}

QString seriesTitle(const TMySerie& s, bool multiValue) {
    if (!multiValue) {
        return QStringLiteral("Кол-во");
    }
    return s.name.isEmpty() ? QStringLiteral("- нет значения -") : s.name;
}

std::pair<tdt::TDateTime, tdt::TDateTime> viewWindow(const ReportPeriod& p, int first, int length) {
    const double min = cellStart(p, first);
    return {min, min + (length + 1.0) * p.cell / 1440.0};
}

QString axisFormat(const ReportPeriod& p) {
    if (wholeDays(p.cell)) {
        return QStringLiteral("dd.MM.yyyy");
    }
    if (tdt::toDateTime(p.begin).date() == tdt::toDateTime(p.end).date()) {
        return QStringLiteral("H:mm:ss");
    }
    return QStringLiteral("dd.MM.yyyy H:mm:ss");
}

std::vector<int> tickCells(const ReportPeriod& p, tdt::TDateTime min, tdt::TDateTime max,
                           int maxTicks) {
    std::vector<int> cells;
    if (p.cell <= 0 || max < min) {
        return cells;
    }
    const double cellDays = p.cell / 1440.0;
    // A boundary a hair (far below a millisecond) outside the window's edge, by the
    // rounding of the times, counts as inside it.
    const double slack = 1e-6;  // in cells
    const auto first = static_cast<int64_t>(std::ceil((min - p.begin) / cellDays - slack));
    const auto last = static_cast<int64_t>(std::floor((max - p.begin) / cellDays + slack));
    if (last < first) {
        return cells;
    }
    const int64_t most = std::max(1, maxTicks);
    auto marks = [&](int64_t step) {
        // Multiples of `step` in [first, last]; `first` may be below zero after panning.
        const int64_t from = first >= 0 ? (first + step - 1) / step : -(-first / step);
        const int64_t to = last >= 0 ? last / step : -((-last + step - 1) / step);
        return to - from + 1;
    };
    // The smallest step that leaves room, among steps that read well on a clock
    // and a calendar (an hour in quarters, a day in hours, weeks in days).
    static const int64_t kSteps[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 15, 20, 24, 28, 30, 48, 60};
    int64_t step = 0;
    for (int64_t s : kSteps) {
        if (marks(s) <= most) {
            step = s;
            break;
        }
    }
    if (step == 0) {
        step = 120;
        while (marks(step) > most) {
            step *= 2;
        }
    }
    for (int64_t i = first; i <= last; ++i) {
        if (i % step == 0) {
            cells.push_back(static_cast<int>(i));
        }
    }
    return cells;
}

}  // namespace report
