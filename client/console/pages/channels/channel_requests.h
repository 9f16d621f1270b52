#pragma once
// The channel requests of the channel page: the list (5, channel_list.h), switching a channel's
// program on (2) and off (4), and linking a program to a channel (11). Each goes
// through the session's standard handling; the callers test the busy flag.

#include <QByteArray>
#include <optional>
#include <vector>

#include "channel_list.h"
#include "records/channel_rec.h"

class ConsoleSession;

namespace channelrequests {

// Reply 104 comes only when the channel's program has ended, which can take
// longer than the user's reply time-out: the stop waits at least this long
// before it counts as unanswered.
inline constexpr int64_t kStopWaitMs = 120000;

// A fixed request for a channel: its device name at 30 and hard name at 95 (the
// fields of a TChannelRec at 26), and the program code at 169 for request 11.
QByteArray channelRequest(int32_t code, const TChannelRec& channel, int32_t programCode = 0);

}  // namespace channelrequests

// Requests 2 and 4 for `channel`; true on success.
bool StartChannelProgram(ConsoleSession& session, const TChannelRec& channel);
bool StopChannelProgram(ConsoleSession& session, const TChannelRec& channel);
// Request 11: links `programCode` to `channel` (-1 unlinks); true on success.
bool SetChannelProgram(ConsoleSession& session, const TChannelRec& channel, int32_t programCode);
