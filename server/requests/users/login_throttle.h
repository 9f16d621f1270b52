#pragma once
// When the password check of a login from one client address may start. The first
// failures of an address cost nothing; after them the address's checks run one at a
// time, each a growing delay after its last failure, so guessing from many connections
// of one address is as slow as from one. Failures are forgotten some time after the
// last one. Times are clock milliseconds (Clock::elapsedMs).

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <unordered_map>

// Client addresses as keys of standard containers.
struct AddressHash {
    size_t operator()(const QString& address) const { return qHash(address); }
};

struct LoginLimits {
    int freeFailures = 3;         // failures in a row answered without delay
    int64_t firstDelayMs = 1000;  // the delay after the next failure; doubles with each one
    int64_t maxDelayMs = 8000;    // within the console's 10 s reply time-out
    int64_t forgetMs = 15 * 60 * 1000;
    int maxAddresses = 4096;  // addresses remembered at once; the oldest idle one goes first
};

class LoginThrottle {
public:
    explicit LoginThrottle(const LoginLimits& limits = {}) : limits_(limits) {}

    // Whether a check from `address` may start now; one that may is counted as running
    // until finished() is called for it.
    bool tryStart(const QString& address, int64_t now);
    // The earliest time a check of `address` that may not start now could start (when
    // none is running).
    int64_t notBefore(const QString& address) const;
    // A started check has ended; `failed`: the login was refused. Returns the failures
    // in a row that the address has now.
    int finished(const QString& address, bool failed, int64_t now);
    // A started check ended without a verdict (its connection went).
    void abandoned(const QString& address);

    // The wait before the check after `failures` failures in a row.
    int64_t delayAfter(int failures) const;
    int addresses() const { return static_cast<int>(states_.size()); }

private:
    struct State {
        int failures = 0;
        int running = 0;
        int64_t lastFailure = 0;
    };
    void forgetOld(State& s, int64_t now) const;
    void makeRoom(int64_t now);
    void dropIfIdle(const QString& address);

    LoginLimits limits_;
    std::unordered_map<QString, State, AddressHash> states_;
};
