#include "report_labels.h"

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

int tickCount(int cells, int maxTicks) {
    const int most = std::max(2, std::min(maxTicks, cells + 1));
    // The largest split into whole cells, unless it leaves most of the room empty.
    for (int d = most - 1; d > 1 && 2 * d >= most - 1; --d) {
        if (cells % d == 0) {
            return d + 1;
        }
    }
    return most;
}

}  // namespace report
