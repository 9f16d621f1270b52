#pragma once
// Request 5, the channel list, which the channel page and the event-log filter
// both ask for.

#include <optional>
#include <vector>

#include "records/channel_rec.h"

class ConsoleSession;

// Request 5: the channel list in the service's order; nothing on failure (the
// user has been told why).
std::optional<std::vector<TChannelRec>> RequestChannelList(ConsoleSession& session);
