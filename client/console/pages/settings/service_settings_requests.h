#pragma once
// The service's settings: the database (requests 48 and 49) and the port,
// handset and flash time (50 and 53). Each goes through the session's standard
// handling; the callers test the busy flag.

#include <optional>

#include "records/settings_recs.h"

class ConsoleSession;

// Request 48: the database settings (the service leaves the password out).
std::optional<TDBSourceRec> RequestDBSource(ConsoleSession& session);
// Request 49; on success the user is told when the settings take effect.
bool SaveDBSource(ConsoleSession& session, const TDBSourceRec& rec);
// Request 50: port, handset and flash time.
std::optional<TServerParamsRec> RequestServerParams(ConsoleSession& session);
// Request 53, sent only for a port above 1000; on success the user is told when
// the settings take effect.
bool SaveServerParams(ConsoleSession& session, const TServerParamsRec& rec);
