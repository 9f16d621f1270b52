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
    }
}

bool LoginThrottle::tryStart(const QString& address, Attempt attempt, int64_t now) {
    auto it = states_.find(address);
    if (it == states_.end()) {
        makeRoom(now);
        it = states_.emplace(address, State{}).first;
    }
    State& s = it->second;
    forgetOld(s, now);
    if (attempt == Attempt::Repeated) {
        if (s.running > 0 || s.owedUntil > now) {
            return false;
        }
    } else if (s.running >= limits_.maxRunning ||
               owedIfRefused(s, s.running + 1, now) > now + limits_.firstLoginLeadMs) {
        return false;
    }
    ++s.running;
    return true;
}

int64_t LoginThrottle::owedIfRefused(const State& s, int checks, int64_t now) const {
    int64_t owed = s.owedUntil;
    for (int i = 1; i <= checks; ++i) {
        owed = std::max(owed, now) + delayAfter(s.failures + i);
    }
    return owed;
}

LoginThrottle::Verdict LoginThrottle::finished(const QString& address, bool failed, int64_t now) {
    const auto it = states_.find(address);
    if (it == states_.end()) {
        return {};
    }
    State& s = it->second;
    s.running = std::max(0, s.running - 1);
    forgetOld(s, now);
    Verdict v;
    if (failed) {
        ++s.failures;
        s.lastFailure = now;
        s.owedUntil = std::max(s.owedUntil, now) + delayAfter(s.failures);
        v.holdMs = std::min(s.owedUntil - now, limits_.maxDelayMs);
    }
    v.failures = s.failures;
    dropIfIdle(address, now);
    return v;
}

void LoginThrottle::abandoned(const QString& address) {
    const auto it = states_.find(address);
    if (it != states_.end()) {
        it->second.running = std::max(0, it->second.running - 1);
        dropIfIdle(address, INT64_MIN / 2);
    }
}

int LoginThrottle::running() const {
    int n = 0;
    for (const auto& [address, s] : states_) {
        n += s.running;
    }
    return n;
}

bool LoginThrottle::leadSpent(const QString& address, int64_t now) const {
    const auto it = states_.find(address);
    return it != states_.end() &&
           owedIfRefused(it->second, 1, now) > now + limits_.firstLoginLeadMs;
}

int64_t LoginThrottle::owedUntil(const QString& address) const {
    const auto it = states_.find(address);
    return it == states_.end() ? INT64_MIN / 2 : it->second.owedUntil;
}

void LoginThrottle::dropIfIdle(const QString& address, int64_t now) {
    const auto it = states_.find(address);
    if (it == states_.end()) {
        return;
    }
    const State& s = it->second;
    // An address still owing time is remembered until it has paid.
    if (s.running == 0 && s.failures == 0 && s.owedUntil <= now) {
        states_.erase(it);
    }
}

void LoginThrottle::makeRoom(int64_t now) {
    if (states_.size() < static_cast<size_t>(limits_.maxAddresses)) {
        return;
    }
    // Forgotten failures first, then the address whose last failure is oldest; an
    // address with a check running stays.
    auto oldest = states_.end();
    for (auto it = states_.begin(); it != states_.end();) {
        State& s = it->second;
        forgetOld(s, now);
        if (s.running == 0 && s.failures == 0 && s.owedUntil <= now) {
            it = states_.erase(it);
            continue;
        }
        if (s.running == 0 &&
            (oldest == states_.end() || s.lastFailure < oldest->second.lastFailure)) {
            oldest = it;
        }
        ++it;
    }
    if (states_.size() >= static_cast<size_t>(limits_.maxAddresses) && oldest != states_.end()) {
        states_.erase(oldest);
    }
}
