#pragma once
// Requests 12 (the event log by period, type and channel) and 51 (the channels
// that have events in a period, for the statistics report), both built by the
// reply workers.

#include "requests/reply_workers.h"

class RequestTable;

void registerEventLogRequests(RequestTable& table, ReplyWorkers& readers);
