#pragma once
// What the console port allows each connection and all of them together, so that no
// connection, logged in or not, can tie up the service's memory or its connections: a
// cap on open connections with a smaller share of them for connections that are not
// consoles yet (in all and from one address), a short message and few requests before
// login, one budget for the bytes of unfinished messages with a share of it for every
// connection, a fixed time to log in, and a fixed time for each message from its first
// byte to its last that grows with the length its header claims. Deadlines run from fixed
// points, so bytes that trickle in do not put them off. Times are clock milliseconds
// (Clock::elapsedMs); the guard only decides, the port acts.
//
// A connection is a console from the moment its login has come until that login is
// refused, and of course once it has logged in; only the others count against the shares
// and give way to new connections.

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
    // and 52 are fixed messages) ...
    qsizetype maxMessageBeforeLogin = packet::kFixedSize;
    // ... at most this many a second; the rest wait, unread, for the next second ...
    int requestsPerSecondBeforeLogin = 4;
    // ... and none while the connection leaves more than this of its replies unread.
    qsizetype unreadBeforeLogin = 4 * 1024;
    // Bytes received of the unfinished messages of all connections together. Every
    // connection may hold its share whatever the others hold; beyond it, a message grows
    // only within the budget.
    qsizetype unfinishedBudget = qsizetype(256) * 1024 * 1024;
    qsizetype unfinishedShare = qsizetype(1) * 1024 * 1024;
    int maxConnections = 256;
    // Connections that are not consoles (no login has come from them, or one was
    // refused), in all and from one address.
    int maxBeforeLogin = 64;
    int maxBeforeLoginPerAddress = 4;
    // A connection that has not logged in this long after connecting, or after the answer
    // of its last refused login, is closed: the console's 10 s wait for its login's answer
    // and a few seconds for a slow link.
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

    // A new connection from `address` (handles grow with every accept, so a lower handle
    // is an older connection). When a share is taken, a connection that counts against it
    // gives way: the oldest of the same address when that address has its share, else the
    // oldest of the address that holds the most (of those that hold the most, the one whose
    // oldest is oldest). `counts` says whether a connection counts against the shares;
    // `loginWaiting` whether one that counts has its login already waiting to be read (it
    // does not give way: it is a console the moment it is read). `evict` names the one
    // that gives way (the port closes it); refused when the cap is reached and nobody can.
    struct Admission {
        bool admitted = false;
        ConnectionHandle evict = 0;
    };
    Admission admit(ConnectionHandle handle, const QString& address, int64_t now,
                    const Test& counts, const Test& loginWaiting);
    void forget(ConnectionHandle handle);
    int connections() const { return static_cast<int>(states_.size()); }

    // A login of the connection was refused and answered at `now`: its time to log in
    // starts again, so that a connection that goes on trying keeps its place and pays for
    // its tries where it is (it counts against the shares meanwhile).
    void loginRefused(ConnectionHandle handle, int64_t now);

    // A message of the connection starts with bytes that arrived at `now`.
    void messageStarted(ConnectionHandle handle, int64_t now);
    // The connection now holds `received` bytes of an unfinished message whose header
    // claims `claimed` (0 while unknown). False, and nothing changed, when that would take
    // more than its share of a budget already spent.
    bool hold(ConnectionHandle handle, qsizetype received, qsizetype claimed);
    qsizetype held() const { return held_; }

    // Takes one request of a connection that has not logged in; false when it has had its
    // requests of this second (the rest wait, unread, for a later second).
    bool takeBeforeLogin(ConnectionHandle handle, int64_t now);

    enum class Refusal { Cap, Budget, LoginTime, MessageTime, GaveWay, LoginQueue };
    // Connections to close at `now`, with why: one that has not logged in by its
    // deadline, or whose message has not come whole by its own. `keepsPlace` says which
    // need not log in: those logged in, and those whose login, after a refused one, waits
    // for its turn (they count against the shares meanwhile). A connection that waits
    // for a reply of the service is not held to its message's deadline meanwhile
    // (messageStarted() starts it again when it reads on).
    struct Expiry {
        ConnectionHandle handle = 0;
        Refusal why = Refusal::LoginTime;
    };
    std::vector<Expiry> expired(int64_t now, const Test& keepsPlace, const Test& waiting) const;

    // Whether a refusal of this kind starts a new burst (and is to be logged).
    bool startsBurst(Refusal kind, int64_t now);

private:
    struct State {
        QString address;
        int64_t loginFrom = 0;  // connecting, or the answer of the last refused login
        int64_t messageStart = 0;
        qsizetype received = 0;
        qsizetype claimed = 0;
        int64_t secondStart = INT64_MIN / 2;  // requests before login: this second's ...
        int taken = 0;                        // ... and how many were taken in it
    };
    // The connection that gives way to a new one from `address` (null: any address), or 0.
    ConnectionHandle whoGivesWay(const QString& address, const Test& counts,
                                 const Test& loginWaiting) const;

    ConsoleLimits limits_;
    std::unordered_map<ConnectionHandle, State> states_;
    qsizetype held_ = 0;
    static constexpr int kRefusalKinds = static_cast<int>(Refusal::LoginQueue) + 1;
    // When each kind of refusal was last logged; long ago at first.
    std::array<int64_t, kRefusalKinds> lastRefusal_ = [] {
        std::array<int64_t, kRefusalKinds> never{};
        never.fill(INT64_MIN / 2);
        return never;
    }();
};
