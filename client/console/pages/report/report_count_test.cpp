// The report's counting as a table of seeded rows: which cell a row counts in,
// which rows each kind counts, the per-call rule of kind 8 and of the
// multi-value kinds, and the periods and cells that give no cells at all.

#include "report_count.h"

#include <gtest/gtest.h>

namespace {

using report::ReportPeriod;

// A fixed day in TDateTime days. minute() adds m/1440 of a day, so minute(30) is kDay plus 0.0208.
const double kDay = tdt::fromDate(QDate(2026, 3, 2));
double minute(double m) {
    return kDay + m / 1440.0;
}

// In the cases, type 5 rows act as events, 3 as device rows and 1 as the thread's rows, as the
// expectations show; msg is empty unless a case gives it.
struct Row {
    double minute;
    int32_t type;
    int32_t code;
    const char* msg = "";
};

// The same values as RM_LOOP_CLOSED, RM_LOOP_OPEN and RM_LINK_LOST in report_count.h, written out
// here so each case reads on its own.
constexpr int32_t kOffHook = 0x8010, kOnHook = 0x800F, kLinkLost = 0x100FF;

// Numbers the records' first field from 1 in row order and gives every record the same channel
// text; only the time, type, code and text vary between cases.
std::vector<TEventRec> records(const std::vector<Row>& rows) {
    std::vector<TEventRec> out;
    int code = 1;
    for (const Row& r : rows) {
        out.push_back({code++, minute(r.minute), r.type, r.code, QString::fromUtf8(r.msg),
                       QStringLiteral("CH1"), 0, QString()});
    }
    return out;
}

// Text for a failure message, such as "16 '101': 1 0 1; " for kind 16, value "101", counts 1, 0,
// 1.
std::string describe(const std::vector<TMySerie>& series) {
    std::string s;
    for (const TMySerie& x : series) {
        s += std::to_string(x.key) + " '" + x.name.toStdString() + "':";
        for (int32_t c : x.counts) {
            s += " " + std::to_string(c);
        }
        s += "; ";
    }
    return s;
}

// Each case runs countReport on fresh rows, so no call state carries from one case to the next.
TEST(ReportCount, SeededRowsCountPerCellKindAndCall) {
    // 00:00 to 01:00 in 20-minute cells: three cells.
    const ReportPeriod hour{minute(0), minute(60), 20};
    // The expected series are compared whole and in order, so the order in which series are
    // created is checked as well as their counts.
    struct Case {
        const char* what;
        ReportPeriod period;
        int kinds;
        std::vector<Row> rows;
        std::vector<TMySerie> expected;
    };
    // A trace of the first case: with 20-minute cells, minute 0 goes to cell 0 and minute 20 (the
    // boundary) to cell 0, minutes 25 and 40 to cell 1, and minute 60 to cell 2, while the row
    // with code 2 and the type 3 row with code 1 match no chosen kind, giving {2, 2, 1}. In the
    // zero-minute and empty-period cases the expected series has an empty counts vector but still
    // carries the mask as its key.
    const Case cases[] = {
        {"incoming calls in their own cells; a boundary goes to the earlier cell",
         hour,
         1,
         {{0, 5, 1}, {20, 5, 1}, {25, 5, 1}, {40, 5, 1}, {60, 5, 1}, {30, 5, 2}, {31, 3, 1}},
         {{1, "", {2, 2, 1}}}},
        {"each simple kind counts only its own event",
         hour,
         2,
         {{5, 5, 1}, {6, 5, 2}, {45, 5, 2}},
         {{2, "", {1, 0, 1}}}},
        {"recorder link lost: a device row with its code, not an event with it",
         hour,
         64,
         {{5, 3, kLinkLost}, {50, 5, kLinkLost}},
         {{64, "", {1, 0, 0}}}},
        {"outgoing calls, callee answered or not",
         hour,
         1024 | 128 | 256,
         {{1, 5, 6}, {2, 5, 7}, {3, 5, 8}, {41, 5, 6}},
         {{1024, "", {1, 0, 1}}, {128, "", {1, 0, 0}}, {256, "", {1, 0, 0}}}},
        {"off hook, operator lifts the handset, on hook: no count",
         hour,
         8,
         {{5, 3, kOffHook}, {6, 5, 3}, {30, 3, kOnHook}},
         {{8, "", {0, 0, 0}}}},
        {"off hook, on hook: one in the off-hook cell",
         hour,
         8,
         {{5, 3, kOffHook}, {30, 3, kOnHook}},
         {{8, "", {1, 0, 0}}}},
        {"off hook, then the thread stops: one",
         hour,
         8,
         {{45, 3, kOffHook}, {50, 1, 109}},
         {{8, "", {0, 0, 1}}}},
        {"on hook without a call, and a second on hook after one: nothing more",
         hour,
         8,
         {{1, 3, kOnHook}, {21, 3, kOffHook}, {22, 3, kOnHook}, {23, 3, kOnHook}},
         {{8, "", {0, 1, 0}}}},
        {"multi-value: one series per text, in the current call's cell; before any call, cell 0",
         hour,
         16,
         {{30, 5, 4, "101"}, {45, 3, kOffHook}, {50, 5, 4, "102"}, {55, 5, 4, "101"}},
         {{16, "101", {1, 0, 1}}, {16, "102", {0, 0, 1}}}},
        {"menu levels, callee keys and user events are multi-value too",
         hour,
         32 | 512 | 2048,
         {{21, 3, kOffHook}, {22, 5, 5, "Главное"}, {23, 5, 9, "1"}, {24, 5, 10, ""}},
         {{32, "Главное", {0, 1, 0}}, {512, "1", {0, 1, 0}}, {2048, "", {0, 1, 0}}}},
        {"rows past the period's end count nowhere",
         hour,
         1,
         {{61, 5, 1}, {90, 5, 1}},
         {{1, "", {0, 0, 0}}}},
        {"a period shorter than a cell is one cell",
         {minute(0), minute(10), 60},
         1,
         {{5, 5, 1}, {10, 5, 1}},
         {{1, "", {2}}}},
        {"a cell of zero minutes: no cells, nothing divided or written",
         {minute(0), minute(60), 0},
         1,
         {{5, 5, 1}, {45, 3, kOffHook}, {50, 5, 4, "101"}},
         {{1, "", {}}}},
        {"an empty period: no cells",
         {minute(30), minute(30), 20},
         16,
         {{30, 5, 4, "101"}},
         {{16, "", {}}}},
        {"no kind chosen: one series of zeros", hour, 0, {{5, 5, 1}}, {{0, "", {0, 0, 0}}}},
    };
    // On a failure the message names the case and shows both results through describe().
    for (const Case& c : cases) {
        const auto got = report::countReport(EventRows::of(records(c.rows)), c.period, c.kinds);
        EXPECT_EQ(got, c.expected)
            << c.what << "\n got " << describe(got) << "\n want " << describe(c.expected);
    }
}

// seriesOfKind keeps the series' own order, skips other keys, and gives an empty list for a kind
// that has no series.
TEST(ReportCount, SeriesOfAKindInOrder) {
    const std::vector<TMySerie> series{{16, "a", {}}, {1, "", {}}, {16, "b", {}}};
    const auto of16 = report::seriesOfKind(series, 16);
    ASSERT_EQ(of16.size(), 2u);
    EXPECT_EQ(of16[0]->name, "a");
    EXPECT_EQ(of16[1]->name, "b");
    EXPECT_TRUE(report::seriesOfKind(series, 8).empty());
}

}  // namespace
