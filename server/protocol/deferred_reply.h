#pragma once
// A reply that a handler sends later: the handler takes one from its request
// (Request::defer), returns at once, and the reply goes out when it is ready. Until
// then everything else for that connection (the replies to its later requests, the
// notices sent to it) waits behind it, so a console receives its messages in the order
// it would have received them had the reply been sent at once.
//
// Used on the service thread only. A deferred reply is answered exactly once; a reply
// for a connection that has gone is dropped. The console port must outlive it.

#include <QByteArray>
#include <cstdint>

#include "protocol/client_rec.h"

class ConsoleServer;

class DeferredReply {
public:
    DeferredReply() = default;

    ConnectionHandle handle() const { return handle_; }

    // A list, blob, counted or chunk reply: all of its Len bytes.
    void sendWhole(const QByteArray& message) const;
    // A fixed reply: its first 277 bytes, Len set to 277.
    void sendFixed(const QByteArray& message) const;
    // An error reply: 277 bytes, Kind 0, `code`.
    void sendCode(int32_t code) const;

private:
    friend class ConsoleServer;
    DeferredReply(ConsoleServer* server, ConnectionHandle handle, uint64_t slot)
        : server_(server), handle_(handle), slot_(slot) {}

    ConsoleServer* server_ = nullptr;  // outlives every reply: the service stops its workers first
    ConnectionHandle handle_ = 0;
    uint64_t slot_ = 0;
};
