#pragma once
// The time cells of the statistics report: a period cut into cells of a whole
// number of minutes, the last one possibly shorter. A moment on a boundary
// between two cells belongs to the earlier one; the period's start to cell 0.

#include "time/tdatetime.h"

namespace report {

// The most cells a report may have.
constexpr int kMaxCells = 32767;

struct ReportPeriod {
    tdt::TDateTime begin = 0;
    tdt::TDateTime end = 0;
    int cell = 60;  // minutes
};

// N: the period in whole minutes (seconds rounded, then divided by 60) over the
// cell, rounded up; 0 when the cell is not positive or the period is empty.
int cellCount(const ReportPeriod& p);
// The cell of moment t; -1 before the period's start. The caller skips a
// result at or past cellCount().
int cellOf(const ReportPeriod& p, tdt::TDateTime t);
// The start of cell i: begin + i cells.
tdt::TDateTime cellStart(const ReportPeriod& p, int i);

// Whether a period and cell may make a report: the start before the end, a
// positive cell and between 1 and kMaxCells cells.
bool usablePeriod(const ReportPeriod& p);

}  // namespace report
