#pragma once
// The event-log filter of request 12 and request 51 read from the request, with every
// count checked. The statements it selects rows with belong to the events store.

#include <QByteArray>
#include <optional>

#include "db/events_store.h"

// Request 12: period at 26 and 34, mask at 42, name count at 43, NUL-terminated
// names from 47. Empty when the count is negative or the names run past Len.
std::optional<EventLogFilter> parseEventLogRequest(const QByteArray& message);

// Request 51: period at 26 and 34, mask at 42.
EventLogFilter parseReportChannelsRequest(const QByteArray& message);
