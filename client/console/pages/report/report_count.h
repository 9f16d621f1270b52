#pragma once
// The statistics report's counting: one channel's event rows, in the order
// received, counted per time cell into series. A pure function: no widgets,
// no service.
//
// Simple kinds count each matching row in its own cell. The multi-value kinds
// (16, 32, 512, 2048) count per message text in the cell of the current call,
// the call that began with the last off-hook row (RM_LOOP_CLOSED). Kind 8
// counts a call that ended (on hook, or the thread stopped) without the
// operator lifting the handset, in the call's cell.

#include <QString>
#include <vector>

#include "event_rows.h"
#include "report_cells.h"

struct TMySerie {
    int key = 0;                  // the event kind's bit
    QString name;                 // empty, or the value of a multi-value kind
    std::vector<int32_t> counts;  // one per cell

    bool operator==(const TMySerie&) const = default;
};

namespace report {

// Recorder and thread codes the counting reads from the rows.
constexpr int32_t RM_LOOP_OPEN = 0x800F;    // on hook
constexpr int32_t RM_LOOP_CLOSED = 0x8010;  // off hook
constexpr int32_t RM_LINK_LOST = 0x100FF;
constexpr int32_t stStopped = 109;

// The request 12 of a report: the channel's rows of types 1, 3 and 5 in the period.
constexpr uint8_t kReportTypeMask = 21;

// Counts the kinds whose bits are set in `kinds`. The series are created in
// the order their first event came; when none was, one series of zeros for
// `kinds`. Rows outside the period's cells count nowhere.
std::vector<TMySerie> countReport(const EventRows& rows, const ReportPeriod& period, int kinds);

// The series of `kind`, in order.
std::vector<const TMySerie*> seriesOfKind(const std::vector<TMySerie>& series, int kind);

}  // namespace report
