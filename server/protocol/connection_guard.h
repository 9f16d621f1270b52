#pragma once
// What the console port allows each connection and all of them together, so that no
// console, logged in or not, can tie up the service's memory or its connections:
// a cap on open connections with a smaller share of them for connections that have
// not logged in (in all and from one address), a short message before login, one
// budget for the bytes of unfinished messages of every connection, a fixed time from
// connecting to logging in, and a fixed time for each message from its first byte to
// its last that grows with the length its header claims. Deadlines run from fixed
// points, so bytes that trickle in do not put them off. Times are clock milliseconds
// (Clock::elapsedMs); the guard only decides, the port acts.

#include <QString>
#include <QtGlobal>
#include <array>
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
    // Connections that have not logged in, in all and from one address. A console is
    // in this state only from connecting to its login's answer.
    int maxBeforeLogin = 64;
    int maxBeforeLoginPerAddress = 4;
    // A connection that has not logged in this long after connecting is closed: the
    // console's 10 s wait for its login's answer and a few seconds for a slow link.
    int64_t loginMs = 15000;
    // A message must be whole this long after its first byte, plus one second for every
    // `messageBytesPerSecond` bytes its header claims.
    int64_t messageMs = 10000;
    qsizetype messageBytesPerSecond = 8 * 1024;
    // Refusals and closes of one kind closer together than this are one burst, logged once.
    int64_t burstQuietMs = 60000;
};

class ConnectionGuard {
public:
    explicit ConnectionGuard(const ConsoleLimits& limits = {}) : limits_(limits) {}

    const ConsoleLimits& limits() const { return limits_; }
    void setLimits(const ConsoleLimits& limits) { limits_ = limits; }

    using Test = std::function<bool(ConnectionHandle)>;

    // A new connection from `address`. A connection that has not logged in has to give
    // way when the share of such connections is taken: the oldest one of the same
    // address when that address has its share, else the oldest one of the address that
    // holds the most. `evict` names it (the port closes it); refused when there is
    // nobody to give way.
    struct Admission {
        bool admitted = false;
        ConnectionHandle evict = 0;
    };
    Admission admit(ConnectionHandle handle, const QString& address, int64_t now,
                    const Test& loggedIn);
    void forget(ConnectionHandle handle);
    int connections() const { return static_cast<int>(states_.size()); }

    // A message of the connection starts with bytes that arrived at `now`.
    void messageStarted(ConnectionHandle handle, int64_t now);
    // The connection now holds `bytes` of unfinished messages (at their claimed
    // length). False, and nothing changed, when that would exceed the budget.
    bool hold(ConnectionHandle handle, qsizetype bytes);
    qsizetype held() const { return held_; }

    enum class Refusal { Cap, Budget, LoginTime, MessageTime, GaveWay };
    // Connections to close at `now`, with why: one that has not logged in by its
    // deadline, or whose message has not come whole by its own. A connection that waits
    // for a reply of the service is not held to its message's deadline meanwhile
    // (messageStarted() starts it again when it reads on).
    struct Expiry {
        ConnectionHandle handle = 0;
        Refusal why = Refusal::LoginTime;
    };
    std::vector<Expiry> expired(int64_t now, const Test& loggedIn, const Test& waiting) const;

    // Whether a refusal of this kind starts a new burst (and is to be logged).
    bool startsBurst(Refusal kind, int64_t now);

private:
    struct State {
        QString address;
        int64_t connected = 0;
        int64_t messageStart = 0;
        qsizetype held = 0;
    };
    // The connection not logged in that gives way to a new one from `address`, or 0.
    ConnectionHandle whoGivesWay(const QString& address, const Test& loggedIn) const;

    ConsoleLimits limits_;
    std::unordered_map<ConnectionHandle, State> states_;
    qsizetype held_ = 0;
    static constexpr int kRefusalKinds = static_cast<int>(Refusal::GaveWay) + 1;
    // When each kind of refusal was last logged; long ago at first.
    std::array<int64_t, kRefusalKinds> lastRefusal_ = [] {
        std::array<int64_t, kRefusalKinds> never{};
        never.fill(INT64_MIN / 2);
        return never;
    }();
};
