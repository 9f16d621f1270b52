#pragma once
// An event-log query as the page keeps it: the filter sent with request 12
// and the channels the filter offered, which the export's header lists when
// the filter chose none.

#include <QStringList>

#include "event_filter.h"

struct EventLogQuery {
    EventFilter filter;
    QStringList offeredChannels;
};
