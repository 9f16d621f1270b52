#pragma once
// TPlanRec: one schedule (70 bytes, packed, little-endian). Body of the add and
// change requests, item of the schedule list, element of the schedule thread's
// table. TPlanType: the three kinds of schedule.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "time/tdatetime.h"

enum TPlanType : uint8_t {
    ptWeekDays = 0,      // on the week days of Days, from the time of DTStart for DTDuring
    ptPeriod = 1,        // from the date and time DTStart to DTStop
    ptAfterRestart = 2,  // once, at the schedule thread's first scan after the service starts
};

namespace planrec {
inline constexpr qsizetype kSize = 70;
inline constexpr qsizetype kID = 0;
inline constexpr qsizetype kIsOn = 4;  // Boolean
inline constexpr qsizetype kChannelID = 5;
inline constexpr qsizetype kPrgID = 9;
inline constexpr qsizetype kPlanType = 13;  // byte
inline constexpr qsizetype kDays = 14;      // byte: bit 0 Monday .. bit 6 Sunday
inline constexpr qsizetype kDTStart = 15;   // TDateTime
inline constexpr qsizetype kDTStop = 23;    // TDateTime
inline constexpr qsizetype kDTDuring = 31;  // TDateTime, a fraction of a day
inline constexpr qsizetype kPrgName = 39;   // char[31]
inline constexpr int kPrgNameChars = 30;
}  // namespace planrec

struct TPlanRec {
    int32_t ID = 0;
    bool IsOn = false;
    int32_t ChannelID = 0;
    int32_t PrgID = 0;
    uint8_t PlanType = ptWeekDays;
    uint8_t Days = 0;
    tdt::TDateTime DTStart = 0.0;
    tdt::TDateTime DTStop = 0.0;
    tdt::TDateTime DTDuring = 0.0;
    QString PrgName;

    bool operator==(const TPlanRec&) const = default;
};

// Writes the record at `offset`; the name is cut to its field, the buffer grows
// with zeros when needed.
void writePlanRec(QByteArray& buf, qsizetype offset, const TPlanRec& rec);
// Reads the record at `offset`; fields past the end of `buf` read as zero.
TPlanRec readPlanRec(const QByteArray& buf, qsizetype offset);
