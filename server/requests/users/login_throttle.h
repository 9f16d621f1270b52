#pragma once
// When the password check of a login from one client address may start, and how long a
// refused login's answer is held. Times are clock milliseconds (Clock::elapsedMs).
//
// Each address has a guess clock. Every refused login moves it on by a delay that grows
// with the address's refusals in a row (none for the first ones, then 1, 2, 4, 8 s); no
// login of the address starts its check before the clock, and a refusal's answer is held
// until it (at most the longest delay). Whatever its connections do, an address so gets
// about one check per longest delay in the long run. A console cannot be told from a
// guesser of its own address: it waits for the same clock. The refusals are forgotten
// some time after the last; an address is remembered as long as that, whatever other
// addresses do.

#include <QString>
#include <cstdint>
#include <unordered_map>

#include "protocol/peer_key.h"

struct LoginLimits {
    int freeFailures = 3;         // the refusal in a row that is the first to cost time
    int64_t firstDelayMs = 1000;  // the delay after it; doubles with each further one
    int64_t maxDelayMs = 8000;    // within the console's 10 s reply time-out
    int maxRunning = 2;           // checks of one address at once
    int maxRunningAll = 4;        // checks of all addresses at once: two workers, one more each
    int64_t forgetMs = 15 * 60 * 1000;
};

class LoginThrottle {
public:
    explicit LoginThrottle(const LoginLimits& limits = {}) : limits_(limits) {}

    const LoginLimits& limits() const { return limits_; }

    // Whether a check from `address` may start now; one that may is counted as running
    // until finished() or abandoned() is called for it.
    bool tryStart(const QString& address, int64_t now);
    // A started check has ended; `failed`: the login was refused.
    struct Verdict {
        int failures = 0;    // refusals in a row of the address, this one included
        int64_t holdMs = 0;  // how long the refusal's answer waits
    };
    Verdict finished(const QString& address, bool failed, int64_t now);
    // A started check ended without a verdict (its connection went, the database failed).
    void abandoned(const QString& address);

    // The guess clock: no login of the address starts before it.
    int64_t clock(const QString& address) const;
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
        int64_t clock = kNever;
        int running = 0;
    };
    void forgetOld(State& s, int64_t now) const;
    bool idle(const State& s, int64_t now) const;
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
