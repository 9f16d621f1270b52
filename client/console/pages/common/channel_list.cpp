/*
 * Builds the channel-list request, reads the channel records out of a list reply, and joins the
 * two through a console session for the pages.
 */
#include "channel_list.h"

#include "console_session.h"
#include "server_errors.h"
#include "server_reply.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace channellist {

QByteArray request() {
    return packet::make(rqSendChannelList);
}

std::optional<std::vector<TChannelRec>> read(const QByteArray& reply) {
    const auto n = serverreply::listCount(reply, channelrec::kSize);
    if (!n) {
        return std::nullopt;
    }
    std::vector<TChannelRec> out;
    out.reserve(*n);
    // Records lie back to back from offset 30, and listCount has already checked that the count
    // fits the reply's bytes.
    for (int32_t i = 0; i < *n; ++i) {
        out.push_back(readChannelRec(reply, 30 + qsizetype(i) * channelrec::kSize));
    }
    return out;
}

}  // namespace channellist

bool RequestChannelList(ConsoleSession& session, std::vector<TChannelRec>& channels) {
    // Cleared first, so any failure leaves the list empty.
    channels.clear();
    const QByteArray reply = session.request(channellist::request());
    if (!session.replySucceeded(reply, rqSendChannelList)) {
        return false;
    }
    auto list = channellist::read(reply);
    if (!list) {
        // A successful reply whose records do not fit is shown as an error naming the reply's
        // code.
        session.myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                             static_cast<int>(MsgType::Error));
        return false;
    }
    channels = std::move(*list);
    return true;
}
