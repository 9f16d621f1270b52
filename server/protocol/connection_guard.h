#pragma once
// What the console port allows each connection and all of them together, so that no
// console, logged in or not, can tie up the service's memory or its connections:
// a cap on open connections, a short message before login, one budget for the bytes of
// unfinished messages of every connection, and time-outs for a message that stops
// coming and for a connection that has not logged in and sends nothing. Times are
// clock milliseconds (Clock::elapsedMs); the guard only decides, the port acts.

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "protocol/client_rec.h"

struct ConsoleLimits {
    // Before a login succeeds only the short requests allowed then are taken (1, 6
    // and 52 are fixed messages).
    qsizetype maxMessageBeforeLogin = packet::kFixedSize;
    // Bytes that the unfinished messages of all connections together may hold; a
    // message counts at the length its header claims.
    qsizetype unfinishedBudget = qsizetype(256) * 1024 * 1024;
    int maxConnections = 256;
    // A connection that has not logged in is closed after this long without a byte.
    int64_t silentMs = 30000;
    // A connection whose message gets no further byte for this long is closed.
    int64_t stalledMs = 60000;
    // Refusals of one kind closer together than this are one burst, logged once.
    int64_t burstQuietMs = 60000;
};

class ConnectionGuard {
public:
    explicit ConnectionGuard(const ConsoleLimits& limits = {}) : limits_(limits) {}

    const ConsoleLimits& limits() const { return limits_; }
    void setLimits(const ConsoleLimits& limits) { limits_ = limits; }

    // A new connection; false when the cap is reached (the port closes it).
    bool admit(ConnectionHandle handle, int64_t now);
    void forget(ConnectionHandle handle);
    int connections() const { return static_cast<int>(states_.size()); }

    // Bytes arrived on the connection.
    void received(ConnectionHandle handle, int64_t now);
    // The connection now holds `bytes` of unfinished messages (at their claimed
    // length). False, and nothing changed, when that would exceed the budget.
    bool hold(ConnectionHandle handle, qsizetype bytes);
    qsizetype held() const { return held_; }

    // Connections to close at `now`: a message that stopped coming, or a connection
    // that has not logged in and has been silent. A connection that waits for a reply
    // of the service is neither.
    std::vector<ConnectionHandle> expired(
        int64_t now, const std::function<bool(ConnectionHandle)>& loggedIn,
        const std::function<bool(ConnectionHandle)>& waiting) const;

    enum class Refusal { Cap, Budget };
    // Whether a refusal of this kind starts a new burst (and is to be logged).
    bool startsBurst(Refusal kind, int64_t now);

private:
    struct State {
        int64_t lastByte = 0;  // connect time until the first byte
        qsizetype held = 0;
    };

    ConsoleLimits limits_;
    std::unordered_map<ConnectionHandle, State> states_;
    qsizetype held_ = 0;
    int64_t lastRefusal_[2] = {INT64_MIN / 2, INT64_MIN / 2};
};
