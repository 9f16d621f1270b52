/*
 * Turns one channel's event rows into count series, one count per time cell. countReport reads the
 * rows once, in order, and finds each matching row's cell from its date-time. It hands each match
 * to a Counter, which creates a TMySerie the first time a key is hit (or a key and name, for the
 * multi-value kinds), with a zeroed vector of the capped cell count. Between rows it carries a
 * little call state (callOpen, notTakenByOperator, callCell): an off-hook device row opens a call
 * and fixes the cell in which kind 8 and the multi-value kinds then count. seriesOfKind later
 * picks the series of one key out of the result.
 */
#include "report_count.h"

#include "message_types.h"
#include "report_kinds.h"

namespace report {

namespace {

// The program events counted by the simple kinds and the multi-value kinds.
struct KindEvent {
    // The kind's bit from KindBit, which is also the key of the series it counts into.
    int bit;
    // The code that an mtEvent row carries for this kind.
    int32_t event;
};
// Each of these counts a matching row in that row's own cell, through inc.
constexpr KindEvent kSimpleEvents[] = {
    {kIncomingCalls, 1}, {kMissedCalls, 2},    {kOperatorAnswered, 3},
    {kOutgoingCalls, 6}, {kCalleeAnswered, 7}, {kCalleeNoAnswer, 8},
};
// Each of these counts through incMulti, per message text, in the cell of the current call rather
// than the row's own cell.
constexpr KindEvent kMultiEvents[] = {
    {kDepartmentsCalled, 4},
    {kMenuLevels, 5},
    {kCalleeKeys, 9},
    {kUserEvent, 10},
};
// The same event code as kOperatorAnswered's entry, so one such row both counts kind 4 and marks
// the open call as taken by the operator.
constexpr int32_t kHandsetLifted = 3;

// Keeps the series in the order they were created; every counts vector is cells_ long, so an index
// already checked against cells_ can be written directly.
class Counter {
public:
    explicit Counter(int cells) : cells_(cells) {}

    // MyInc: the first series of `key` gets one more in `cell`.
    void inc(int key, int cell) {
        // A cell outside [0, cells_) is dropped before any series is created, so such a row leaves
        // no trace; with zero cells nothing is ever counted.
        if (cell < 0 || cell >= cells_) {
            return;
        }
        // Matches on the key alone and ignores the name, so the first series with this key takes
        // the count.
        for (TMySerie& s : series_) {
            if (s.key == key) {
                ++s.counts[cell];
                return;
            }
        }
        // The new series starts at 1 in this cell; the bounds check above keeps the index inside
        // the new zeroed vector.
        add(key, QString()).counts[cell] = 1;
    }
    // MyIncMulti: the series of `key` named `name`.
    void incMulti(int key, const QString& name, int cell) {
        if (cell < 0 || cell >= cells_) {
            return;
        }
        for (TMySerie& s : series_) {
            if (s.key == key && s.name == name) {
                ++s.counts[cell];
                return;
            }
        }
        add(key, name).counts[cell] = 1;
    }
    // Moves the series out, so it is meant to be called once. When nothing was counted it adds one
    // zero series keyed by the whole mask: kinds 0 gives {0, "", zeros}, and kinds 128|256 with no
    // match gives key 384.
    std::vector<TMySerie> take(int kinds) {
        if (series_.empty()) {
            add(kinds, QString());
        }
        return std::move(series_);
    }

private:
    // The returned reference holds only until the next push_back, which may move the vector's
    // storage.
    TMySerie& add(int key, const QString& name) {
        series_.push_back({key, name, std::vector<int32_t>(static_cast<size_t>(cells_), 0)});
        return series_.back();
    }

    int cells_;
    std::vector<TMySerie> series_;
};

}  // namespace

// The cell count is capped by kMaxCells here and in ReportPage::cellCount, so the page's windows
// and the counts vectors agree in length.
std::vector<TMySerie> countReport(const EventRows& rows, const ReportPeriod& period, int kinds) {
    const int cells = std::min(cellCount(period), kMaxCells);
    Counter counter(cells);
    bool callOpen = false;
    bool notTakenByOperator = false;
    int callCell = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int32_t type = rows.msgType(i);
        const int32_t code = rows.msgCode(i);
        const bool event = type == msgtypes::mtEvent;
        const bool device = type == msgtypes::mtDevice;
        // A lambda, so cellOf runs only for rows that actually count.
        const auto cell = [&] { return cellOf(period, rows.dateTime(i)); };

        for (const KindEvent& k : kSimpleEvents) {
            if ((kinds & k.bit) && event && code == k.event) {
                counter.inc(k.bit, cell());
            }
        }
        if ((kinds & kRecorderLinkLost) && device && code == RM_LINK_LOST) {
            counter.inc(kRecorderLinkLost, cell());
        }
        // Runs whatever the kinds are, because the multi-value kinds also need callCell. A second
        // off-hook before an on-hook starts a new call with a new cell.
        if (device && code == RM_LOOP_CLOSED) {
            callOpen = true;
            notTakenByOperator = true;
            callCell = cell();
        }
        // Before any off-hook row callCell is still 0, so these rows go to cell 0. An off-hook
        // outside the period gives a cell that inc then drops.
        for (const KindEvent& k : kMultiEvents) {
            if ((kinds & k.bit) && event && code == k.event) {
                counter.incMulti(k.bit, rows.msg(i), callCell);
            }
        }
        // Only an open call can end, and ending it clears callOpen, so a later on-hook counts
        // nothing more. For example, off hook at 5 min and on hook at 30 min with 20-minute cells
        // count one in cell 0, not cell 1.
        if ((kinds & kAttendantAnswered) && callOpen) {
            if (event && code == kHandsetLifted) {
                notTakenByOperator = false;
            } else if ((device && code == RM_LOOP_OPEN) ||
                       (type == msgtypes::mtThread && code == stStopped)) {
                callOpen = false;
                if (notTakenByOperator) {
                    counter.inc(kAttendantAnswered, callCell);
                }
            }
        }
    }
    return counter.take(kinds);
}

// The pointers point into `series` and hold only while that vector is left unchanged.
std::vector<const TMySerie*> seriesOfKind(const std::vector<TMySerie>& series, int kind) {
    std::vector<const TMySerie*> out;
    for (const TMySerie& s : series) {
        if (s.key == kind) {
            out.push_back(&s);
        }
    }
    return out;
}

}  // namespace report
