/*
 * Decides, per client address, whether a login's password check may start now and how long a
 * refused login's answer waits. Each successful tryStart counts one running check for the address
 * and in total, and must be followed by exactly one finished() or abandoned() to release those
 * counts. finished() moves the address's guess clock on by delayAfter() of its refusals in a row,
 * and tryStart() refuses while that clock is ahead of `now`. An address's State is erased once it
 * is idle (nothing running, no remembered refusals, clock passed), either right after its check
 * ends or in an occasional sweep.
 */
#include "requests/users/login_throttle.h"

#include <algorithm>

// With the default limits, 3 refusals give 1000, 4 give 2000, 5 give 4000 and 6 or more give 8000;
// doubling stops once the delay reaches the cap, so a huge count cannot overflow.
int64_t LoginThrottle::delayAfter(int failures) const {
    if (failures < limits_.freeFailures) {
        return 0;
    }
    int64_t delay = limits_.firstDelayMs;
    for (int i = limits_.freeFailures; i < failures && delay < limits_.maxDelayMs; ++i) {
        delay *= 2;
    }
    return std::min(delay, limits_.maxDelayMs);
}

// Only the count is reset; the clock stays, so time already owed is still waited out.
void LoginThrottle::forgetOld(State& s, int64_t now) const {
    if (s.failures > 0 && now - s.lastFailure >= limits_.forgetMs) {
        s.failures = 0;
    }
}

bool LoginThrottle::idle(const State& s, int64_t now) const {
    return s.running == 0 && s.failures == 0 && s.clock <= now;
}

// The overall limit is checked before an unknown address gets a State, so a refused start leaves
// the table unchanged; sweeps happen only when a new address is added.
bool LoginThrottle::tryStart(const QString& address, int64_t now) {
    if (runningAll_ >= limits_.maxRunningAll) {
        return false;
    }
    auto it = states_.find(address);
    if (it == states_.end()) {
        forgetIdle(now);
        it = states_.emplace(address, State{}).first;
    }
    State& s = it->second;
    forgetOld(s, now);
    if (s.running >= limits_.maxRunning || s.clock > now) {
        return false;
    }
    ++s.running;
    ++runningAll_;
    return true;
}

LoginThrottle::Verdict LoginThrottle::finished(const QString& address, bool failed, int64_t now) {
    const auto it = states_.find(address);
    if (it == states_.end()) {
        return {};
    }
    State& s = it->second;
    if (s.running > 0) {
        --s.running;
        --runningAll_;
    }
    forgetOld(s, now);
    Verdict v;
    if (failed) {
        ++s.failures;
        s.lastFailure = now;
        // Delays pile up from the later of clock and now: a refusal at 1050 with clock 1000 gives
        // 3050, and another at 1060 gives 3050 + 4000 = 7050, held 5990.
        s.clock = std::max(s.clock, now) + delayAfter(s.failures);
        v.holdMs = std::min(s.clock - now, limits_.maxDelayMs);
    }
    v.failures = s.failures;
    dropIfIdle(address, now);
    return v;
}

// Only an address that never had a delay set can go here, since no clock is at or before kNever
// except kNever itself.
void LoginThrottle::abandoned(const QString& address) {
    const auto it = states_.find(address);
    if (it != states_.end() && it->second.running > 0) {
        --it->second.running;
        --runningAll_;
        // Nothing was learnt: only an address that owes no time goes.
        dropIfIdle(address, kNever);
    }
}

int64_t LoginThrottle::clock(const QString& address) const {
    const auto it = states_.find(address);
    return it == states_.end() ? kNever : it->second.clock;
}

// Works on a copy, so asking does not reset the stored count.
int LoginThrottle::failures(const QString& address, int64_t now) const {
    const auto it = states_.find(address);
    if (it == states_.end()) {
        return 0;
    }
    State s = it->second;
    forgetOld(s, now);
    return s.failures;
}

void LoginThrottle::dropIfIdle(const QString& address, int64_t now) {
    const auto it = states_.find(address);
    if (it != states_.end() && idle(it->second, now)) {
        states_.erase(it);
    }
}

void LoginThrottle::forgetIdle(int64_t now) {
    // Once the table has doubled since the last look (so that each address costs a
    // constant share of the looks), or a minute after it.
    if (states_.size() < std::max<size_t>(64, 2 * sizeAtLastSweep_) &&
        now - lastSweep_ < kSweepEveryMs) {
        return;
    }
    lastSweep_ = now;
    for (auto it = states_.begin(); it != states_.end();) {
        forgetOld(it->second, now);
        it = idle(it->second, now) ? states_.erase(it) : std::next(it);
    }
    // The next sweep comes when the table reaches twice the addresses that survived this one (at
    // least 64) or after kSweepEveryMs.
    sizeAtLastSweep_ = states_.size();
}
