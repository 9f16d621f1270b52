#include "requests/eventlog/eventlog_requests.h"

#include "protocol/answer_later.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/channel_rec.h"
#include "records/event_rec.h"
#include "requests/answers.h"
#include "requests/eventlog/event_log_query.h"

namespace {

void sendEventLog(const Request& rq, ReplyWorkers& readers) {
    const auto filter = parseEventLogRequest(rq.message);
    if (!filter) {
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    answerLater(rq, readers, [f = *filter](Stores& s) {
        return listReply(rqSendEventLog, s.events.eventLog(f), eventrec::kSize, writeEventRec);
    });
}

void sendChannelsForReport(const Request& rq, ReplyWorkers& readers) {
    answerLater(rq, readers, [f = parseReportChannelsRequest(rq.message)](Stores& s) {
        return listReply(rqSendChannelsForReport, s.events.channelsForReport(f), channelrec::kSize,
                         writeChannelRec);
    });
}

}  // namespace

void registerEventLogRequests(RequestTable& table, ReplyWorkers& readers) {
    table.add(rqSendEventLog, [&readers](const Request& rq) { sendEventLog(rq, readers); });
    table.add(rqSendChannelsForReport,
              [&readers](const Request& rq) { sendChannelsForReport(rq, readers); });
}
