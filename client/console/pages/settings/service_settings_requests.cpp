/*
 * Sends the service's settings requests. The two reads go through the shared record request with
 * the matching reader. The two saves write the record after the packet header and, when the
 * request succeeds, show the notice that the settings take effect after a restart.
 */
#include "service_settings_requests.h"

#include "console_session.h"
#include "list_request.h"
#include "message_kind.h"
#include "wire/codes.h"

namespace {

const QString kTakesEffect = QStringLiteral(
    "Новые параметры вступят в силу после перезагрузки\rсервера или перезапуска "
    "службы Автосекретаря.");

// Sends `request`; on success tells the user when the new settings take effect.
bool save(ConsoleSession& session, const QByteArray& request) {
    if (!consolerequests::requestDone(session, request)) {
        return false;
    }
    session.myMessageBox(kTakesEffect, static_cast<int>(MsgType::Warning));
    return true;
}

}  // namespace

std::optional<TDBSourceRec> RequestDBSource(ConsoleSession& session) {
    return consolerequests::requestRecord(session, packet::make(rqSendDBSource), readDBSourceRec);
}

bool SaveDBSource(ConsoleSession& session, const TDBSourceRec& rec) {
    QByteArray m = packet::make(rqSetDBSource);
    writeDBSourceRec(m, packet::kOffBody, rec);
    return save(session, m);
}

std::optional<TServerParamsRec> RequestServerParams(ConsoleSession& session) {
    return consolerequests::requestRecord(session, packet::make(rqSendServerParams),
                                          readServerParamsRec);
}

bool SaveServerParams(ConsoleSession& session, const TServerParamsRec& rec) {
    // A port of 1000 or below is not sent. The caller gets the same false as for a failed request,
    // and no message is shown from here.
    if (rec.port <= 1000) {
        return false;
    }
    QByteArray m = packet::make(rqSetServerParams);
    writeServerParamsRec(m, packet::kOffBody, rec);
    return save(session, m);
}
