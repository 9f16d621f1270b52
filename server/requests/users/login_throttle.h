#pragma once
// When the password check of a login from one client address may start, and how long
// a refused login's answer is held. Every failed check moves the address's clock on by
// a delay that grows with its failures in a row (none for the first ones, then 1, 2,
// 4, 8 s); a check starts only while that clock is not ahead of now, so guessing from
// one address, from one connection or from many, gets one check per delay. A
// connection's first login may start while the clock is up to one longest delay ahead:
// a console that connects to log in is not queued behind the guessing of others from
// its address, whose connections have failed before. A refused login's answer is held
// until the address's clock (at most the longest delay): the guesser waits, not the
// address. Failures are forgotten some time after the last one. Times are clock
// milliseconds (Clock::elapsedMs).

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
    // How far ahead of now the address's clock may be for a connection's first login to
    // start, counting the refusal of it and of the checks running: two longest delays,
    // so that right after a repeated login's refusal a first login still goes at once.
    int64_t firstLoginLeadMs = 16000;
    // Checks of one address running at once (first logins; a repeated one runs alone).
    int maxRunning = 2;
    int64_t forgetMs = 15 * 60 * 1000;
    int maxAddresses = 4096;  // addresses remembered at once; the oldest idle one goes first
};

class LoginThrottle {
public:
    // A connection's first login, or one after a refused login of the same connection.
    enum class Attempt { First, Repeated };

    explicit LoginThrottle(const LoginLimits& limits = {}) : limits_(limits) {}

    // Whether a check from `address` may start now; one that may is counted as running
    // until finished() or abandoned() is called for it.
    bool tryStart(const QString& address, Attempt attempt, int64_t now);
    // Whether the address's clock is further ahead of now than a first login may start.
    bool leadSpent(const QString& address, int64_t now) const;
    // A started check has ended; `failed`: the login was refused.
    struct Verdict {
        int failures = 0;    // failures in a row of the address, this one included
        int64_t holdMs = 0;  // how long the refusal's answer waits
    };
    Verdict finished(const QString& address, bool failed, int64_t now);
    // A started check ended without a verdict (its connection went).
    void abandoned(const QString& address);

    // The address's clock: no repeated login starts before it.
    int64_t owedUntil(const QString& address) const;
    // The time the failure that brings an address to `failures` in a row costs it.
    int64_t delayAfter(int failures) const;
    int addresses() const { return static_cast<int>(states_.size()); }
    // Checks started and not yet finished, of every address.
    int running() const;

private:
    struct State {
        int failures = 0;
        int running = 0;
        int64_t lastFailure = 0;
        int64_t owedUntil = INT64_MIN / 2;
    };
    void forgetOld(State& s, int64_t now) const;
    // The address's clock should `checks` more checks be refused.
    int64_t owedIfRefused(const State& s, int checks, int64_t now) const;
    void makeRoom(int64_t now);
    void dropIfIdle(const QString& address, int64_t now);

    LoginLimits limits_;
    std::unordered_map<QString, State, AddressHash> states_;
};
