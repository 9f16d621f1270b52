#pragma once
// What the console port allows each connection and all of them together, so that no
// connection, logged in or not, can tie up the service's memory or keep a console out:
//
// - Places. Connections that have not logged in (guests) take at most `maxGuests` places,
//   and at most `maxGuestsPerAddress` of one address: the next one of that address is
//   closed at once, never someone else's. Logged-in consoles have `maxConsoles` places of
//   their own besides; a connection keeps its place when it logs in.
// - Idle guests go first. When the guests' places are all taken, a new connection takes
//   the place of the guest that has been idle longest, if one has been idle `idleMs`: it
//   has asked nothing (no whole request) for that long since it connected or since its
//   last request was answered, and nothing of it is under way. So a guest is never closed
//   to make room in its first seconds, while its login comes and is checked.
// - Deadlines from fixed points: a guest must have logged in `loginMs` after connecting or
//   after the answer to its last refused login; a message must be whole `messageMs` after
//   its first byte, plus a second for every `messageBytesPerSecond` its header claims.
// - Before login only short requests, a few a second, and none while replies lie unread.
// - One budget for the bytes of unfinished messages, with a share for every connection.
//
// Times are clock milliseconds (Clock::elapsedMs); the guard only decides, the port acts.

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/client_rec.h"
#include "protocol/peer_key.h"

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
    // Places of connections that have not logged in, in all and of one address; and of
    // logged-in consoles besides. A site's consoles behind one address (a NAT, a terminal
    // server) log in together well within the share of one address.
    int maxGuests = 2048;
    int maxGuestsPerAddress = 64;
    int maxConsoles = 256;
    // A guest that has asked nothing for this long may give its place to a new connection
    // when all places are taken: far more than a console needs to send its login.
    int64_t idleMs = 5000;
    // A guest that has not logged in this long after connecting, or after the answer of
    // its last refused login, is closed: the console's 10 s wait for its login's answer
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

    // Cap: every place taken; Full: the guests' places taken and none of them idle;
    // AddressShare: the address's share of guests' places taken.
    enum class Refusal { Cap, Full, AddressShare, LoginTime, MessageTime, Budget, GaveWay };

    // A new connection from `address` at `now`. Admitted, possibly in the place of an idle
    // guest (`evict`, which the port closes); or refused with why (the port closes it at
    // once).
    struct Admission {
        bool admitted = false;
        Refusal why = Refusal::Cap;
        ConnectionHandle evict = 0;
    };
    Admission admit(ConnectionHandle handle, const QString& address, int64_t now);
    void forget(ConnectionHandle handle);
    int connections() const { return static_cast<int>(states_.size()); }
    int guests() const { return guests_; }

    // The connection has logged in: it takes a console's place.
    void loggedIn(ConnectionHandle handle);
    // A whole request of the connection was taken at `now`, or all that it asked has been
    // answered (`busy` false): a guest is idle from then on. While `busy`, it is not.
    void asked(ConnectionHandle handle, bool busy, int64_t now);
    // A login of the connection was refused and answered at `now`: its time to log in
    // starts again.
    void loginRefused(ConnectionHandle handle, int64_t now);

    // A message of the connection starts with bytes that arrived at `now`.
    void messageStarted(ConnectionHandle handle, int64_t now);
    // The connection now holds `received` bytes of an unfinished message whose header
    // claims `claimed` (0 while unknown). False, and nothing changed, when that would take
    // more than its share of a budget already spent.
    bool hold(ConnectionHandle handle, qsizetype received, qsizetype claimed);
    qsizetype held() const { return held_; }

    // Takes one request of a guest; false when it has had its requests of this second (the
    // rest wait, unread, for a later second).
    bool takeBeforeLogin(ConnectionHandle handle, int64_t now);

    // Connections to close at `now`, with why: a guest that has not logged in by its
    // deadline, or a connection whose message has not come whole by its own. A connection
    // that waits for a reply of the service (busy) is not held to its message's deadline
    // meanwhile (messageStarted() starts it again when it reads on).
    struct Expiry {
        ConnectionHandle handle = 0;
        Refusal why = Refusal::LoginTime;
    };
    std::vector<Expiry> expired(int64_t now) const;

    // Whether a refusal of this kind starts a new burst (and is to be logged).
    bool startsBurst(Refusal kind, int64_t now);

private:
    struct State {
        QString address;
        bool console = false;
        bool busy = false;
        int64_t idleSince = 0;  // connecting, or when its last request was taken or answered
        int64_t loginFrom = 0;  // connecting, or the answer of the last refused login
        int64_t messageStart = 0;
        qsizetype received = 0;
        qsizetype claimed = 0;
        int64_t secondStart = INT64_MIN / 2;  // requests before login: this second's ...
        int taken = 0;                        // ... and how many were taken in it
    };
    using IdleKey = std::pair<int64_t, ConnectionHandle>;
    // Idle guests, longest idle first.
    void markIdle(ConnectionHandle handle, State& s, int64_t since);
    void unmarkIdle(ConnectionHandle handle, const State& s);
    void dropGuest(const State& s);

    ConsoleLimits limits_;
    std::unordered_map<ConnectionHandle, State> states_;
    std::unordered_map<QString, int, AddressHash> guestsOf_;
    std::set<IdleKey> idle_;
    int guests_ = 0;
    qsizetype held_ = 0;
    static constexpr int kRefusalKinds = static_cast<int>(Refusal::GaveWay) + 1;
    // When each kind of refusal was last logged; long ago at first.
    std::array<int64_t, kRefusalKinds> lastRefusal_ = [] {
        std::array<int64_t, kRefusalKinds> never{};
        never.fill(INT64_MIN / 2);
        return never;
    }();
};
