#include "requests/users/login_throttle.h"

#include <algorithm>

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

void LoginThrottle::forgetOld(State& s, int64_t now) const {
    if (s.failures > 0 && now - s.lastFailure >= limits_.forgetMs) {
        s.failures = 0;
        s.owed = 0;  // its guessers have been quiet as long
    }
    if (s.gone > 0 && now - s.lastGone >= limits_.forgetMs) {
        s.gone = 0;
    }
}

bool LoginThrottle::idle(const State& s, int64_t now) const {
    return s.running == 0 && s.failures == 0 && s.gone == 0 && s.owed == 0 && s.owedUntil <= now &&
           s.freshUntil <= now;
}

bool LoginThrottle::tryStart(const QString& address, Attempt attempt, int64_t now) {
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
    if (s.running >= limits_.maxRunning) {
        return false;
    }
    if (attempt == Attempt::Repeated) {
        if (s.repeatedRunning || s.owedUntil > now) {
            return false;
        }
        s.repeatedRunning = true;
    } else {
        const int owedBeyond = std::max(0, s.owed - limits_.maxOwed);
        if (freshIfPaid(s, s.firstRunning + 1 + owedBeyond, now) > now + limits_.firstLoginLeadMs) {
            return false;
        }
        ++s.firstRunning;
    }
    ++s.running;
    ++runningAll_;
    return true;
}

int64_t LoginThrottle::freshIfPaid(const State& s, int checks, int64_t now) const {
    int64_t fresh = s.freshUntil;
    for (int i = 1; i <= checks; ++i) {
        fresh = std::max(fresh, now) + delayAfter(s.gone + i);
    }
    return fresh;
}

void LoginThrottle::release(State& s, Attempt attempt) {
    if (s.running == 0) {
        return;
    }
    --s.running;
    --runningAll_;
    if (attempt == Attempt::Repeated) {
        s.repeatedRunning = false;
    } else {
        s.firstRunning = std::max(0, s.firstRunning - 1);
    }
}

LoginThrottle::Verdict LoginThrottle::finished(const QString& address, Attempt attempt, bool failed,
                                               int64_t now) {
    auto it = states_.find(address);
    if (it == states_.end()) {
        return {};
    }
    State& s = it->second;
    release(s, attempt);
    forgetOld(s, now);
    Verdict v;
    if (failed) {
        s.owed += attempt == Attempt::First ? 1 : 0;
        ++s.failures;
        s.lastFailure = now;
        s.owedUntil = std::max(s.owedUntil, now) + delayAfter(s.failures);
        v.holdMs = std::min(s.owedUntil - now, limits_.maxDelayMs);
    }
    v.failures = s.failures;
    dropIfIdle(address, now);
    return v;
}

void LoginThrottle::abandoned(const QString& address, Attempt attempt) {
    const auto it = states_.find(address);
    if (it != states_.end()) {
        release(it->second, attempt);
        // Nothing was learnt: only an address that owes no time goes.
        dropIfIdle(address, kNever);
    }
}

void LoginThrottle::paid(const QString& address, int64_t now) {
    auto it = states_.find(address);
    if (it == states_.end()) {
        forgetIdle(now);
        it = states_.emplace(address, State{}).first;
    }
    State& s = it->second;
    forgetOld(s, now);
    s.owed = std::max(0, s.owed - 1);
    ++s.gone;
    s.lastGone = now;
    s.freshUntil = std::max(s.freshUntil, now) + delayAfter(s.gone);
    dropIfIdle(address, now);
}

void LoginThrottle::forgiven(const QString& address, int count) {
    const auto it = states_.find(address);
    if (it != states_.end()) {
        it->second.owed = std::max(0, it->second.owed - count);
        dropIfIdle(address, kNever);
    }
}

int64_t LoginThrottle::owedUntil(const QString& address) const {
    const auto it = states_.find(address);
    return it == states_.end() ? kNever : it->second.owedUntil;
}

int64_t LoginThrottle::freshUntil(const QString& address) const {
    const auto it = states_.find(address);
    return it == states_.end() ? kNever : it->second.freshUntil;
}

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
    sizeAtLastSweep_ = states_.size();
}
