#pragma once
// Requests 48 and 49 (the database settings), 50 and 53 (port, handset and flash
// time) and 52 (the service's version, answered before a login too).

#include <QString>

class RequestTable;
class SecretaryService;

void registerSettingsRequests(RequestTable& table, SecretaryService& service);

// The service's version as four numbers joined by dots; with `shortForm` the first two.
QString GetMyVersion(bool shortForm = false);
