/*
 * Registers the four channel requests, each of which reads names from a channel record in the body
 * and passes them, with the connection's handle, to ChannelEngine, which answers. Each lambda
 * holds the engine by reference, so the engine must outlive the table.
 */
#include "requests/channels/channel_requests.h"

#include "engine/channel_engine.h"
#include "protocol/request_table.h"
#include "records/channel_rec.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace channels {
namespace {

// The request body is a channel record at 26; only the names (and for request 11
// the program code) are read.
constexpr qsizetype kBody = packet::kOffBody;

QString device(const Request& rq) {
    // The field is one byte longer than its character count, and that whole width is handed to
    // text().
    return rq.text(kBody + channelrec::kDeviceName, channelrec::kDeviceNameChars + 1);
}
QString hardName(const Request& rq) {
    return rq.text(kBody + channelrec::kChannelHardName, channelrec::kChannelNameChars + 1);
}

}  // namespace

void registerHandlers(RequestTable& table, ChannelEngine& engine) {
    // add's result is not checked here; a code registered twice keeps its first handler.
    table.add(rqStartThread, [&engine](const Request& rq) {
        engine.StartThread(rq.handle, device(rq), hardName(rq));
    });
    table.add(rqStopThread, [&engine](const Request& rq) {
        engine.StopThread(rq.handle, device(rq), hardName(rq));
    });
    // The channel list needs nothing from the body, only the connection to answer.
    table.add(rqSendChannelList,
              [&engine](const Request& rq) { engine.SendChannelList(rq.handle); });
    table.add(rqSetChannelPrg, [&engine](const Request& rq) {
        // The program code comes from the same channel record as the names.
        engine.SetChannelPrg(rq.handle, device(rq), hardName(rq),
                             rq.i32(kBody + channelrec::kProgramCode));
    });
}

}  // namespace channels
