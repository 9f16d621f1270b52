#pragma once
// " Параметры фильтра " of the report page as plain values: the period made
// from the pickers in the chosen unit, and the checks of "Изменить".

#include <QDate>
#include <QString>
#include <QTime>

#include "report_cells.h"

namespace report {

enum class CellUnit { Minutes, Hours, Days };

// The moment the pickers show: the date plus, in minutes, the hour and minutes of
// the time, in hours its hour; in days the date alone.
tdt::TDateTime pickedMoment(const QDate& date, const QTime& time, CellUnit unit);
// The cell in minutes for a step in `unit`.
int cellMinutes(int step, CellUnit unit);
// The unit a cell is shown in: days when whole days, else hours when whole
// hours, else minutes; and the step in that unit.
CellUnit unitOf(int cell);
int stepOf(int cell);

// The message that refuses "Изменить", or empty when the values may be used.
// `eventIndex` is the chosen kind's place in the list, -1 for none.
QString checkReportChange(const ReportPeriod& p, int eventIndex);

}  // namespace report
