#pragma once
// Requests 12 (the event log by period, type and channel) and 51 (the channels
// that have events in a period, for the statistics report).

class RequestTable;
class SecretaryService;

void registerEventLogRequests(RequestTable& table, SecretaryService& service);
