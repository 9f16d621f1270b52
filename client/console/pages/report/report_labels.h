#pragma once
// The texts of the statistics report: cell starts in the table, the chart and
// the export, the cell length, and the titles of the series.

#include <QString>
#include <utility>
#include <vector>

#include "report_cells.h"

struct TMySerie;

namespace report {

// The cell is a whole number of days.
bool wholeDays(int cell);
// The table's "Время" column: the date alone for cells of whole days, else
// date and time.
QString cellLabel(const ReportPeriod& p, int i);
// A chart point: the date for cells of whole days; the time alone when the
// period begins and ends on the same day; else date and time.
QString pointLabel(const ReportPeriod& p, int i);
// " - отрезок времени: " of the export: "N мин.", "N час." or "N сут.".
QString cellLengthText(int cell);
// A series' column title: its value ("- нет значения -" when empty) for the
// multi-value kinds, else "Кол-во".
QString seriesTitle(const TMySerie& s, bool multiValue);

// The charts' bottom axis: from the start of cell `first` over `length` cells, so that
// the whole report ends where its last cell does, as the table's last row. A single
// cell stands in the middle, with half a cell of room for a label on either side.
std::pair<tdt::TDateTime, tdt::TDateTime> viewWindow(const ReportPeriod& p, int first, int length);
// The format of the bottom axis' labels, as pointLabel() writes them.
QString axisFormat(const ReportPeriod& p);
// The cells whose starts the bottom axis marks in the window [min, max], at most
// `maxTicks` of them, evenly spaced by the smallest step that reads well: on the
// clock (every 1, 2, 5, 10, 15, 20, 30 minutes, every 1, 2, 3, 4, 6, 8, 12 hours, so
// 0:00, 6:00, 12:00) or on the calendar (midnights every 1, 2, 7, 14, 28 ... days).
// Only cell boundaries are marked, so a label always names the cell it stands at.
std::vector<int> tickCells(const ReportPeriod& p, tdt::TDateTime min, tdt::TDateTime max,
                           int maxTicks);

}  // namespace report
