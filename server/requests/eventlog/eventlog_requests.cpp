/*
 * Registers the two event-log requests. Both replies are built later by the reply workers from the
 * event store. sendEventLog parses a filter first and refuses at once if it cannot. It then writes
 * each matching row straight into a list reply. sendChannelsForReport always queues its work and
 * hands the parsed request to the store's report query.
 */
#include "requests/eventlog/eventlog_requests.h"

#include "protocol/answer_later.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/channel_rec.h"
#include "records/event_rec.h"
#include "requests/answers.h"
#include "requests/eventlog/event_log_query.h"
#include "wire/packet.h"

namespace {

void sendEventLog(const Request& rq, ReplyWorkers& readers) {
    const auto filter = parseEventLogRequest(rq.message);
    // When the message does not parse, the refusal is sent now and nothing is queued on the
    // workers.
    if (!filter) {
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    // The rows go straight into the reply as they are read: a month of every channel
    // is never held as records.
    answerLater(rq, readers, [f = *filter](Stores& s) {
        replies::ListBuilder out(rqSendEventLog, eventrec::kSize);
        const bool ok =
            s.events.eventLog(f, [&out](const TEventView& e) { writeEventRec(out.add(), e); });
        // On a failed read the rows already written are dropped, and the reply becomes errQuery.
        return ok ? out.finish() : packet::makeError(errQuery);
    });
}

void sendChannelsForReport(const Request& rq, ReplyWorkers& readers) {
    // The parsed request is moved into the lambda so that the worker still has it after this
    // handler returns.
    answerLater(rq, readers, [f = parseReportChannelsRequest(rq.message)](Stores& s) {
        return listReply(rqSendChannelsForReport, s.events.channelsForReport(f), channelrec::kSize,
                         writeChannelRec);
    });
}

}  // namespace

void registerEventLogRequests(RequestTable& table, ReplyWorkers& readers) {
    // readers is captured by reference, so it must outlive every handler in the table.
    table.add(rqSendEventLog, [&readers](const Request& rq) { sendEventLog(rq, readers); });
    table.add(rqSendChannelsForReport,
              [&readers](const Request& rq) { sendChannelsForReport(rq, readers); });
}
