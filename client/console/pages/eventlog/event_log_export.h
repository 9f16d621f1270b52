#pragma once
// The event log's text export: a header that states the query the rows came
// from, the column titles, then one "|"-separated line per row.

#include <QDateTime>

#include "event_log_query.h"
#include "event_rows.h"
#include "text_export.h"

// The period line of the header for an open or closed period.
QString eventLogPeriodLine(const EventFilter& filter);

// Writes the whole export of `rows` produced by `query`, created at `now`.
void writeEventLogExport(TextExport& out, const EventLogQuery& query, const EventRows& rows,
                         const QDateTime& now);
