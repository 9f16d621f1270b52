#pragma once
// The channel list the pages share: request 5 and the channel records of a
// list reply (105, and 151 of the statistics report).

#include <QByteArray>
#include <optional>
#include <vector>

#include "records/channel_rec.h"

class ConsoleSession;

namespace channellist {

// Request 5: a fixed request with no body.
QByteArray request();
// The records of a list reply of TChannelRec; nothing when its count does not
// fit its bytes.
std::optional<std::vector<TChannelRec>> read(const QByteArray& reply);

}  // namespace channellist

// Request 5 through the session: `channels` is emptied and, on success, holds
// the service's list in its order. On failure the reply was shown; false.
bool RequestChannelList(ConsoleSession& session, std::vector<TChannelRec>& channels);
