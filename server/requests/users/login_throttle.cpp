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

bool LoginThrottle::tryStart(const QString& address, int64_t now) {
    auto it = states_.find(address);
    if (it == states_.end()) {
        makeRoom(now);
        it = states_.emplace(address, State{}).first;
    }
    State& s = it->second;
    forgetOld(s, now);
    // Free checks may run side by side while failures and running checks together stay
    // below the free ones; beyond, one at a time after the delay.
    const bool free = s.failures + s.running < limits_.freeFailures;
    if (!free && (s.running > 0 || now < s.lastFailure + delayAfter(s.failures))) {
        return false;
    }
    ++s.running;
    return true;
}

int64_t LoginThrottle::notBefore(const QString& address) const {
    const auto it = states_.find(address);
    return it == states_.end() ? 0 : it->second.lastFailure + delayAfter(it->second.failures);
}

int LoginThrottle::finished(const QString& address, bool failed, int64_t now) {
    const auto it = states_.find(address);
    if (it == states_.end()) {
        return 0;
    }
    State& s = it->second;
    s.running = std::max(0, s.running - 1);
    forgetOld(s, now);
    if (failed) {
        ++s.failures;
        s.lastFailure = now;
    }
    const int failures = s.failures;
    dropIfIdle(address);
    return failures;
}

void LoginThrottle::abandoned(const QString& address) {
    const auto it = states_.find(address);
    if (it != states_.end()) {
        it->second.running = std::max(0, it->second.running - 1);
        dropIfIdle(address);
    }
}

void LoginThrottle::dropIfIdle(const QString& address) {
    const auto it = states_.find(address);
    if (it != states_.end() && it->second.running == 0 && it->second.failures == 0) {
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
        if (s.running == 0 && s.failures == 0) {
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
