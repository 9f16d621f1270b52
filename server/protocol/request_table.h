#pragma once
// The request table: for every request code its handler's name, the rights that
// open it, and the handler that a request module registered for it.
//
// A request module registers its handlers once, when the service opens its port:
//
//     void registerMyRequests(RequestTable& table, MyDeps& deps) {
//         table.add(rqSendPrgList, [&deps](const Request& rq) { ... });
//     }
//
// The rights come from the protocol's own table (requestInfo), so a module cannot
// open a request wider than the protocol allows; the dispatcher tests them before
// it calls the handler, and answers -4 when the connection holds none of them. The
// same table names the body each request carries at least; a shorter message is
// malformed and answered -40 before its handler runs.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "protocol/client_rec.h"
#include "protocol/deferred_reply.h"

class ConsoleServer;

// One complete request as the dispatcher hands it to its handler. The message is
// valid only during the call; a handler that answers later keeps a copy of what it
// needs and either defer()s its reply (answered in the connection's order, see
// deferred_reply.h and answer_later.h) or, for a reply that comes with an event of
// the service (a channel thread has ended), keeps `handle`. Handles are never
// reused, so a late answer to a console that has gone is simply dropped.
struct Request {
    ConsoleServer& server;
    ConnectionHandle handle;    // the requesting connection
    const QByteArray& message;  // the whole message, Len bytes, header first

    // Request fields. The message holds at least the body its request's entry names
    // (RequestInfo::bodyBytes); a field past Len (in a tail whose count the handler
    // checks) reads as zero.
    int32_t code() const;
    int32_t i32(qsizetype offset) const;
    uint8_t u8(qsizetype offset) const;
    QString text(qsizetype offset, int fieldSize) const;

    // Takes the reply to be sent later; the request counts as answered.
    DeferredReply defer() const;
};

using RequestHandler = std::function<void(const Request&)>;

// What the protocol fixes about one request code.
struct RequestInfo {
    int32_t code = 0;
    const char* handlerName = "";
    std::vector<int> rights;  // any one of them opens the request; empty: none needed
    // The bytes after the header that the handler reads at least: its record, or its
    // fields up to the last one's end (a tail's own counts are the handler's to check).
    qsizetype bodyBytes = 0;
};

// The protocol's entry for `code`, or nullptr for a code outside the request table.
const RequestInfo* requestInfo(int32_t code);
// Every request code of the protocol, in ascending order.
const std::vector<RequestInfo>& allRequests();

class RequestTable {
public:
    struct Entry {
        const RequestInfo* info = nullptr;
        RequestHandler handler;
    };

    // Registers the handler of a request code. Returns false, and changes nothing,
    // for a code outside the protocol's table or one that already has a handler.
    bool add(int32_t code, RequestHandler handler);

    // The registered entry for `code`, or nullptr.
    const Entry* find(int32_t code) const;

private:
    std::map<int32_t, Entry> entries_;
};
