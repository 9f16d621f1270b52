/*
 * Turns the filter pickers into ReportPeriod values and back. pickedMoment and cellMinutes build a
 * period from a date, a time, a step and a unit. unitOf and stepOf split a stored cell length back
 * into the unit and step that showSettings puts into the pickers. checkReportChange decides
 * whether "Изменить" may apply a period.
 */
#include "report_filter.h"

namespace report {

tdt::TDateTime pickedMoment(const QDate& date, const QTime& time, CellUnit unit) {
    const double day = tdt::fromDate(date);
    // In days, or with no valid time, the moment is the date's midnight.
    if (unit == CellUnit::Days || !time.isValid()) {
        return day;
    }
    // The picker shows the hour alone, or the hour and minutes: what it holds beyond
    // that is not seen, and does not move the moment.
    const int secs = time.msecsSinceStartOfDay() / 1000;
    const int step = unit == CellUnit::Hours ? 3600 : 60;
    // Integer division drops what the unit doesn't show. For example, 13:47:30 in hours gives
    // 49650 s, which /3600*3600 makes 46800 s, that is 13:00; in minutes it gives 13:47.
    return day + secs / step * step / 86400.0;
}

int cellMinutes(int step, CellUnit unit) {
    switch (unit) {
        case CellUnit::Hours:
            return step * 60;
        case CellUnit::Days:
            return step * 1440;
        case CellUnit::Minutes:
            break;
    }
    return step;
}

// Days are tested first, because a length such as 2880 is a whole number of both days and hours. A
// length of zero or less falls to minutes.
CellUnit unitOf(int cell) {
    if (cell > 0 && cell % 1440 == 0) {
        return CellUnit::Days;
    }
    if (cell > 0 && cell % 60 == 0) {
        return CellUnit::Hours;
    }
    return CellUnit::Minutes;
}

// For example, 120 gives hours with a step of 2, and 90 gives minutes with a step of 90.
int stepOf(int cell) {
    switch (unitOf(cell)) {
        case CellUnit::Days:
            return cell / 1440;
        case CellUnit::Hours:
            return cell / 60;
        case CellUnit::Minutes:
            break;
    }
    return cell;
}

// The checks run in order and the first refusal is returned, so a reversed period is reported
// before a size problem.
QString checkReportChange(const ReportPeriod& p, int eventIndex) {
    if (!(p.begin < p.end)) {
        return QStringLiteral("Дата начала периода должны быть меньше конца!");
    }
    if (!usablePeriod(p)) {
        return QStringLiteral("Слишком большой период или очень маленький отрезок времени!");
    }
    if (eventIndex < 0) {
        return QStringLiteral("Не выбрано событие!");
    }
    return {};
}

}  // namespace report
