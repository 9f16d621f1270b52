// How the statistics report cuts its period into cells and which cell a
// moment falls in, including cells of zero length and periods shorter than a cell.

#include "report_cells.h"

#include <gtest/gtest.h>

namespace {

using report::ReportPeriod;

// at() adds hours, minutes and seconds to kDay as a fraction of a day, in the same day-count form
// that TDateTime uses.
const double kDay = tdt::fromDate(QDate(2026, 3, 2));
double at(int h, int m, int s = 0) {
    return kDay + (h * 3600 + m * 60 + s) / 86400.0;
}

TEST(ReportCells, CountOfCells) {
    struct Case {
        const char* what;
        ReportPeriod p;
        int n;
    };
    // 29 seconds round to 0 whole minutes, so that case has no cell. 30 days in one-minute cells
    // is 43200 cells, above kMaxCells, so it reports kMaxCells + 1.
    const Case cases[] = {
        {"an hour in one hour", {at(0, 0), at(1, 0), 60}, 1},
        {"an hour in 25 minutes: 25, 25, 10", {at(0, 0), at(1, 0), 25}, 3},
        {"shorter than a cell", {at(0, 0), at(0, 10), 60}, 1},
        {"under a minute", {at(0, 0), at(0, 0, 29), 60}, 0},
        {"a day in hours", {at(0, 0), at(0, 0) + 1, 60}, 24},
        {"zero cell", {at(0, 0), at(1, 0), 0}, 0},
        {"negative cell", {at(0, 0), at(1, 0), -5}, 0},
        {"end before begin", {at(1, 0), at(0, 0), 60}, 0},
        {"too many", {at(0, 0), at(0, 0) + 30, 1}, report::kMaxCells + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::cellCount(c.p), c.n) << c.what;
    }
}

TEST(ReportCells, AMomentOnABoundaryBelongsToTheEarlierCell) {
    const ReportPeriod p{at(0, 0), at(1, 0), 25};
    struct Case {
        double t;
        int cell;
    };
    // 0:25:59 is 1559 s, which truncates to minute 25, a boundary, so it falls in cell 0. 0:26 is
    // minute 26, cell 1. 1:00 is minute 60 with remainder 10, cell 2. A moment about 86 s before
    // the start gives -1.
    const Case cases[] = {
        {at(0, 0), 0},      {at(0, 0, 20), 0},     {at(0, 25), 0}, {at(0, 25, 20), 0},
        {at(0, 25, 59), 0}, {at(0, 26), 1},        {at(0, 50), 1}, {at(0, 51), 2},
        {at(1, 0), 2},      {at(0, 0) - 1e-3, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::cellOf(p, c.t), c.cell)
            << tdt::dateTime(tdt::toDateTime(c.t)).toStdString();
    }
    EXPECT_EQ(report::cellOf({at(0, 0), at(1, 0), 0}, at(0, 30)), -1) << "zero cell";
    // Cell 2 starts 2 × 25 = 50 minutes after the beginning.
    EXPECT_NEAR(report::cellStart(p, 2), at(0, 50), 1e-9);
}

TEST(ReportCells, UsablePeriods) {
    EXPECT_TRUE(report::usablePeriod({at(0, 0), at(1, 0), 60}));
    EXPECT_FALSE(report::usablePeriod({at(1, 0), at(1, 0), 60}));
    // 20 seconds round to 0 minutes, so cellCount is 0.
    EXPECT_FALSE(report::usablePeriod({at(0, 0), at(0, 0, 20), 60})) << "no whole minute";
    EXPECT_FALSE(report::usablePeriod({at(0, 0), at(1, 0), 0}));
    // 43200 one-minute cells exceed kMaxCells.
    EXPECT_FALSE(report::usablePeriod({at(0, 0), at(0, 0) + 30, 1}));
}

}  // namespace
