/*
 * Builds the channel page's fixed-size channel requests and sends the start, stop and link
 * requests through the session. Each returns whether the service answered with success. Only the
 * stop waits longer than the session's reply time-out.
 */
#include "channel_requests.h"

#include <algorithm>

#include "console_session.h"
#include "list_request.h"
#include "wire/codes.h"

namespace channelrequests {

QByteArray channelRequest(int32_t code, const TChannelRec& channel, int32_t programCode) {
    QByteArray m = packet::make(code);
    // The body is a freshly constructed record, so only the device name, hard name and program
    // code are taken from the arguments; every other field of `channel` is left out of the
    // request.
    TChannelRec body;
    body.devicename = channel.devicename;
    body.channelhardname = channel.channelhardname;
    body.programcode = programCode;
    writeChannelRec(m, packet::kOffBody, body);
    return m;
}

}  // namespace channelrequests

using channelrequests::channelRequest;

bool StartChannelProgram(ConsoleSession& session, const TChannelRec& channel) {
    return consolerequests::requestDone(session, channelRequest(rqStartThread, channel));
}

bool StopChannelProgram(ConsoleSession& session, const TChannelRec& channel) {
    // The longer of the two limits wins. For example, a 30000 ms reply time-out still gives the
    // stop 120000 ms, while a longer user time-out is kept as it is.
    const int64_t limit = std::max<int64_t>(session.replyTimeout(), channelrequests::kStopWaitMs);
    const QByteArray reply = session.request(channelRequest(rqStopThread, channel), limit);
    return session.replySucceeded(reply, rqStopThread);
}

bool SetChannelProgram(ConsoleSession& session, const TChannelRec& channel, int32_t programCode) {
    return consolerequests::requestDone(session,
                                        channelRequest(rqSetChannelPrg, channel, programCode));
}
