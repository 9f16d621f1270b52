#pragma once
// When the password check of a login from one client address may start, and how long a
// refused login's answer is held. Times are clock milliseconds (Clock::elapsedMs).
//
// Each address has two clocks. Every refused login moves its guess clock on by a delay
// that grows with its refusals in a row (none for the first ones, then 1, 2, 4, 8 s); the
// refusal's answer is held until that clock (at most the longest delay), and a login of a
// connection that has been refused before (a repeated login) starts only once the clock
// has come, one at a time: guessers that keep their connections get one check per delay
// between them. A connection's first login does not wait for that clock, so a console is
// not held up by the guessing of other connections of its address; it draws on the
// address's fresh clock instead. A refused first login is owed to that clock until its
// connection goes, and then paid: the clock moves on by a delay (a console that logs in
// after all owes nothing). A first login starts while the fresh clock, should it, the
// first logins running and what the address's open connections owe beyond a few be paid,
// stays within the lead: a guesser that opens a new connection for every guess pays for
// each one there. Refusals and their costs are forgotten some time after the last; an
// address is remembered as long as that, whatever other addresses do.

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <unordered_map>

// Client addresses as keys of standard containers.
struct AddressHash {
    size_t operator()(const QString& address) const { return qHash(address); }
};

struct LoginLimits {
    int freeFailures = 3;         // the failure in a row that is the first to cost time
    int64_t firstDelayMs = 1000;  // the delay after the next failure; doubles with each one
    int64_t maxDelayMs = 8000;    // within the console's 10 s reply time-out
    // How far ahead of now the fresh clock may be for a first login to start, counting the
    // cost of it and of the first logins running: two longest delays.
    int64_t firstLoginLeadMs = 16000;
    int maxRunning = 2;     // checks of one address at once (a repeated one among them alone)
    int maxRunningAll = 4;  // checks of all addresses at once: two workers, one more each
    // First logins waiting for their checks, of one address and of all: beyond them the
    // login that would start last gives way (its connection is closed).
    int maxFirstWaiting = 16;
    int maxFirstWaitingAll = 64;
    // Refused first logins an address's open connections may owe before its first logins
    // wait for them as if they had been paid: those of the connections at the gate at once
    // and of the address's share of places.
    int maxOwed = 22;
    int64_t forgetMs = 15 * 60 * 1000;
};

class LoginThrottle {
public:
    // A connection's first login, or one after a refused login of the same connection.
    enum class Attempt { First, Repeated };

    explicit LoginThrottle(const LoginLimits& limits = {}) : limits_(limits) {}

    const LoginLimits& limits() const { return limits_; }

    // Whether a check from `address` may start now; one that may is counted as running
    // until finished() or abandoned() is called for it.
    bool tryStart(const QString& address, Attempt attempt, int64_t now);
    // A started check has ended; `failed`: the login was refused.
    struct Verdict {
        int failures = 0;    // refusals in a row of the address, this one included
        int64_t holdMs = 0;  // how long the refusal's answer waits
    };
    Verdict finished(const QString& address, Attempt attempt, bool failed, int64_t now);
    // A started check ended without a verdict (its connection went, the database failed).
    void abandoned(const QString& address, Attempt attempt);
    // A connection of the address that owed a refused first login has gone: it is paid.
    void paid(const QString& address, int64_t now);
    // Connections of the address that owed `count` refused first logins logged in after all.
    void forgiven(const QString& address, int count);

    // The guess clock: no repeated login starts before it.
    int64_t owedUntil(const QString& address) const;
    // The fresh clock.
    int64_t freshUntil(const QString& address) const;
    // Refusals in a row of the address, as of `now`.
    int failures(const QString& address, int64_t now) const;
    // The time the refusal that brings an address to `failures` in a row costs it.
    int64_t delayAfter(int failures) const;
    int addresses() const { return static_cast<int>(states_.size()); }
    // Checks started and not yet finished, of every address.
    int running() const { return runningAll_; }

private:
    static constexpr int64_t kNever = INT64_MIN / 2;
    struct State {
        int failures = 0;  // refusals in a row
        int64_t lastFailure = kNever;
        int64_t owedUntil = kNever;  // the guess clock
        int owed = 0;                // refused first logins of open connections
        int gone = 0;                // refused first logins paid, in a row
        int64_t lastGone = kNever;
        int64_t freshUntil = kNever;  // the fresh clock
        int running = 0;
        int firstRunning = 0;
        bool repeatedRunning = false;
    };
    void forgetOld(State& s, int64_t now) const;
    // One check of the kind has ended.
    void release(State& s, Attempt attempt);
    bool idle(const State& s, int64_t now) const;
    // The fresh clock should `checks` more first logins be paid for.
    int64_t freshIfPaid(const State& s, int checks, int64_t now) const;
    void dropIfIdle(const QString& address, int64_t now);
    // Drops every address that is no longer worth remembering, now and then.
    void forgetIdle(int64_t now);

    LoginLimits limits_;
    std::unordered_map<QString, State, AddressHash> states_;
    int runningAll_ = 0;
    static constexpr int64_t kSweepEveryMs = 60000;
    size_t sizeAtLastSweep_ = 0;
    int64_t lastSweep_ = 0;
};
