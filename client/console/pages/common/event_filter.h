#pragma once
// The event-log query of request 12 as the console builds it: a period, a
// message-type mask and channel hard names; and how the filter dialog's
// pickers make the period.

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QTime>
#include <cstdint>

#include "time/tdatetime.h"

struct EventFilter {
    tdt::TDateTime from = 0;  // 0 = open
    tdt::TDateTime to = 0;    // 0 = open
    uint8_t typeMask = 0;     // bit N - 1 selects message type N; 0 = every type
    QStringList channels;     // hard names; empty = every channel

    bool operator==(const EventFilter&) const = default;
};

namespace eventquery {

constexpr int kChannelChars = 36;
constexpr int kTypeMaskOffset = 42;
constexpr int kCountOffset = 43;
constexpr int kNamesOffset = 47;

// Request 12: from at 26, to at 34, the mask at 42, the name count at 43 and,
// from 47, each name (at most 36 characters) with its NUL, back to back.
// Len = max(47 + the names' length, 277).
QByteArray request(const EventFilter& filter);

}  // namespace eventquery

// One end of the filter's period: a date picker and a time picker, each with
// its tick box.
struct PeriodPicker {
    QDate date;
    bool dateOn = false;
    QTime time;
    bool timeOn = false;
};
// 0 (open) when the date is not ticked; else the date plus the time when that
// is ticked, or midnight.
tdt::TDateTime periodValue(const PeriodPicker& p);

// The mask of the chosen message types (1..5); other numbers are ignored.
uint8_t typeMaskOf(const QList<int>& types);
