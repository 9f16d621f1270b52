/*
 * Builds the channel page's schedule requests as packets and passes them to the shared request
 * helpers. The list request yields the parsed records or nothing, and the other requests report
 * success as a bool. Adding and changing share planRequest, which writes a whole schedule record
 * after the packet header. Deleting sends only the ID.
 */
#include "plan_requests.h"

#include "list_request.h"
#include "records/channel_rec.h"
#include "wire/codes.h"

namespace {

QByteArray planRequest(int32_t code, const TPlanRec& plan) {
    QByteArray m = packet::make(code);
    writePlanRec(m, packet::kOffBody, plan);
    return m;
}

}  // namespace

std::optional<std::vector<TPlanRec>> RequestChannelPlan(ConsoleSession& session,
                                                        const QString& channelHardName) {
    QByteArray m = packet::make(rqSendPlan);
    // Only the hard name is filled in; the rest of the channel record is written with
    // TChannelRec's defaults.
    TChannelRec channel;
    channel.channelhardname = channelHardName;
    writeChannelRec(m, packet::kOffBody, channel);
    return consolerequests::requestList(session, m, planrec::kSize, readPlanRec);
}

bool AddPlanTask(ConsoleSession& session, const TPlanRec& plan) {
    return consolerequests::requestDone(session, planRequest(rqAddPlan, plan));
}

bool EditPlanTask(ConsoleSession& session, const TPlanRec& plan) {
    return consolerequests::requestDone(session, planRequest(rqEditPlan, plan));
}

bool DeletePlanTask(ConsoleSession& session, int32_t planId) {
    QByteArray m = packet::make(rqDeletePlan);
    wire::putI32(m, packet::kOffBody, planId);
    return consolerequests::requestDone(session, m);
}
