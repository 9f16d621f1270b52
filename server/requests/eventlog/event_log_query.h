#pragma once
// The event-log filter of request 12 and request 51: reading it from the request
// with every count checked, and the statement it selects rows with. Channel names
// are bound parameters, never pasted into the statement.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct EventLogFilter {
    double start = 0;          // TDateTime; 0 = open
    double end = 0;            // TDateTime; 0 = open
    uint8_t typeMask = 0;      // bit N - 1 selects message type N, N = 1..5
    QStringList channelNames;  // empty = all channels
};

// Request 12: period at 26 and 34, mask at 42, name count at 43, NUL-terminated
// names from 47. Empty when the count is negative or the names run past Len.
std::optional<EventLogFilter> parseEventLogRequest(const QByteArray& message);

// Request 51: period at 26 and 34, mask at 42.
EventLogFilter parseReportChannelsRequest(const QByteArray& message);

// "(1, 3)" for the selected message types; empty when none is selected.
QString typeList(uint8_t mask);

// The statement of request 12 with parameters prmDateTime1, prmDateTime2 and
// prmStr1..prmStrN (one per channel name).
QString eventLogStatement(const EventLogFilter& f);

// The statement of request 51 with parameters prmDateTime1 and prmDateTime2;
// empty when the mask selects no type.
QString reportChannelsStatement(const EventLogFilter& f);
