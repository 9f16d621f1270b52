#include "report_labels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "report_count.h"

namespace report {

bool wholeDays(int cell) {
    return cell > 0 && cell % 1440 == 0;
}

// Cells are counted on the clock's readings, so a cell's start is a reading too: labelled as
// it reads, also one the clock skipped on the day summer time began.
QString cellLabel(const ReportPeriod& p, int i) {
    const tdt::TDateTime start = cellStart(p, i);
    return wholeDays(p.cell) ? tdt::shortDateText(start) : tdt::dateTimeText(start);
}

namespace {
// The period begins and ends on one date.
bool oneDay(const ReportPeriod& p) {
    return tdt::wallClock(p.begin).date == tdt::wallClock(p.end).date;
}
}  // namespace

QString pointLabel(const ReportPeriod& p, int i) {
    const tdt::TDateTime start = cellStart(p, i);
    if (wholeDays(p.cell)) {
        return tdt::shortDateText(start);
    }
    return oneDay(p) ? tdt::longTimeText(start) : tdt::dateTimeText(start);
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
    const double max = cellStart(p, first + length);
    if (length == 1) {
        // A single cell has no boundary inside it: half a cell more on either side
        // leaves room for the labels of its start and end.
        const double half = p.cell / 2880.0;
        return {min - half, max + half};
    }
    return {min, max};
}

QString axisFormat(const ReportPeriod& p) {
    if (wholeDays(p.cell)) {
        return QStringLiteral("dd.MM.yyyy");
    }
    if (oneDay(p)) {
        return QStringLiteral("H:mm:ss");
    }
    return QStringLiteral("dd.MM.yyyy H:mm:ss");
}

namespace {

// Steps between labels, in minutes, that read well on a clock; each divides a day.
constexpr int kClockSteps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720, 1440};
// Steps of whole days that read well on a calendar, then doubling.
constexpr int kDaySteps[] = {1, 2, 7, 14};

// The count of multiples of `step`, offset by `offset`, in [first, last].
int64_t marksIn(int64_t first, int64_t last, int64_t step, int64_t offset) {
    const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return floorDiv(last - offset, step) - floorDiv(first - offset + step - 1, step) + 1;
}

}  // namespace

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
    // The minute of the day the period begins at.
    const auto beginMinute =
        static_cast<int64_t>(std::llround((p.begin - std::floor(p.begin)) * 1440)) % 1440;

    // A step of `minutes` labels the cells that start on a multiple of it on the clock
    // (6:00, 12:00, 18:00), steps of days the midnights every so many days from the
    // first one. The steps are tried from the smallest; a step too big to mark any
    // boundary of the window leaves the step before it, cut to the first marks.
    struct Step {
        int64_t cells = 0;   // 0: none yet
        int64_t offset = 0;  // the first cell it marks
    };
    Step chosen;
    Step before;
    bool done = false;
    auto tryStep = [&](Step s) {
        const int64_t n = marksIn(first, last, s.cells, s.offset);
        if (n == 0 && before.cells != 0) {
            chosen = before;
            done = true;
        } else if (n <= most && n > 0) {
            chosen = s;
            done = true;
        }
        before = s;
    };
    auto tryMinutes = [&](int64_t minutes) {
        if (minutes % p.cell != 0) {
            return;
        }
        const int64_t each = minutes / p.cell;
        const int64_t dayPart = std::min<int64_t>(minutes, 1440);
        for (int64_t i = 0; i < each; ++i) {
            if ((beginMinute + i * p.cell) % dayPart == 0) {
                tryStep({each, i});
                return;
            }
        }
    };
    for (int m : kClockSteps) {
        if (tryMinutes(m); done) {
            break;
        }
    }
    const int64_t periodDays = (last - first + 1) * p.cell / 1440 + 1;
    for (int64_t days = 2; !done && days <= 2 * periodDays;) {
        tryMinutes(days * 1440);
        const auto* next = std::upper_bound(std::begin(kDaySteps), std::end(kDaySteps), days);
        days = next != std::end(kDaySteps) ? *next : days * 2;
    }
    // A cell that never starts on such a moment: every step-th cell counted from the
    // period's begin.
    if (!done) {
        before = {};
        for (int64_t each = 1; !done; each *= 2) {
            tryStep({each, 0});
        }
    }
    for (int64_t i = first; i <= last && static_cast<int64_t>(cells.size()) < most; ++i) {
        if (((i - chosen.offset) % chosen.cells + chosen.cells) % chosen.cells == 0) {
            cells.push_back(static_cast<int>(i));
        }
    }
    return cells;
}

}  // namespace report
