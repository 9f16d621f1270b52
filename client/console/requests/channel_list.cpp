/*
 * Requests the channel list through the shared list reader, reading each item of channelrec::kSize
 * bytes with readChannelRec.
 */
#include "channel_list.h"

#include "list_request.h"
#include "wire/codes.h"

std::optional<std::vector<TChannelRec>> RequestChannelList(ConsoleSession& session) {
    return consolerequests::requestList(session, packet::make(rqSendChannelList), channelrec::kSize,
                                        readChannelRec);
}
