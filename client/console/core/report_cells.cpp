/*
 * Cuts a report period into cells of whole minutes and finds the cell of a moment. cellCount and
 * cellOf both measure with minutesBetween, so they agree on rounding; usablePeriod builds on
 * cellCount. cellStart converts minutes back into days.
 */
#include "report_cells.h"

#include <cmath>

namespace report {

namespace {
// Whole minutes from `from` to `to`: seconds rounded, then divided by 60.
int64_t minutesBetween(tdt::TDateTime from, tdt::TDateTime to) {
    // TDateTime counts days, so multiplying by 86400 gives seconds. Non-finite or huge values give
    // -1 before llround is called.
    const double secs = (to - from) * 86400.0;
    if (!std::isfinite(secs) || std::fabs(secs) > 9e15) {
        return -1;
    }
    const int64_t s = std::llround(secs);
    return s < 0 ? -1 : s / 60;
}
}  // namespace

int cellCount(const ReportPeriod& p) {
    if (p.cell <= 0) {
        return 0;
    }
    const int64_t m = minutesBetween(p.begin, p.end);
    if (m <= 0) {
        return 0;
    }
    // An hour in 25-minute cells gives 60/25 = 2 plus 1 for the remainder, so 3 cells. Anything
    // above kMaxCells reports kMaxCells + 1.
    const int64_t n = m / p.cell + (m % p.cell ? 1 : 0);
    return n > kMaxCells ? kMaxCells + 1 : static_cast<int>(n);
}

int cellOf(const ReportPeriod& p, tdt::TDateTime t) {
    if (p.cell <= 0) {
        return -1;
    }
    const int64_t m = minutesBetween(p.begin, t);
    if (m < 0) {
        return -1;
    }
    int64_t i = m / p.cell;
    // A boundary belongs to the earlier cell: minute 25 with 25-minute cells gives 1, stepped back
    // to 0. Minute 0 stays in cell 0.
    if (m % p.cell == 0 && i > 0) {
        --i;
    }
    return i > kMaxCells ? kMaxCells + 1 : static_cast<int>(i);
}

tdt::TDateTime cellStart(const ReportPeriod& p, int i) {
    return p.begin + static_cast<double>(i) * p.cell / 1440.0;
}

bool usablePeriod(const ReportPeriod& p) {
    const int n = cellCount(p);
    return std::isfinite(p.begin) && std::isfinite(p.end) && p.begin < p.end && n >= 1 &&
           n <= kMaxCells;
}

}  // namespace report
