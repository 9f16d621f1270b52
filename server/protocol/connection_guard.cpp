/*
 * Keeps the per-connection bookkeeping behind the guard's decisions. admit() creates a State and
 * counts it in guests_, guestsOf_ and idle_; loggedIn() or forget() removes it from those counts,
 * so a guest is counted once. asked() moves a guest within idle_, and hold() keeps held_ equal to
 * the sum of every State's received bytes. expired() reads the deadlines that admit(),
 * loginRefused() and messageStarted() set.
 */
#include "protocol/connection_guard.h"

#include <algorithm>

ConnectionGuard::Admission ConnectionGuard::admit(ConnectionHandle handle, const QString& address,
                                                  int64_t now) {
    Admission a;
    const auto of = guestsOf_.find(address);
    // An address at its share is refused before eviction is considered, so one address's flood
    // never closes another's guest.
    if (of != guestsOf_.end() && of->second >= limits_.maxGuestsPerAddress) {
        a.why = Refusal::AddressShare;
        return a;
    }
    if (guests_ >= limits_.maxGuests) {
        // The guest idle longest gives way, once it has been idle long enough.
        if (idle_.empty() || now - idle_.begin()->first < limits_.idleMs) {
            a.why = Refusal::Full;
            return a;
        }
        a.evict = idle_.begin()->second;
        forget(a.evict);
    } else if (connections() >= limits_.maxGuests + limits_.maxConsoles) {
        a.why = Refusal::Cap;  // consoles beyond their own places took the guests' ones
        return a;
    }
    a.admitted = true;
    State& s = states_[handle];
    s.address = address;
    s.loginFrom = now;
    s.messageStart = now;
    ++guests_;
    ++guestsOf_[address];
    markIdle(handle, s, now);
    return a;
}

void ConnectionGuard::markIdle(ConnectionHandle handle, State& s, int64_t since) {
    s.idleSince = since;
    // Consoles and busy guests stay out of idle_ and so are never evicted; idleSince is still
    // stored so unmarkIdle erases by the same key.
    if (!s.console && !s.busy) {
        idle_.insert({since, handle});
    }
}

void ConnectionGuard::unmarkIdle(ConnectionHandle handle, const State& s) {
    idle_.erase({s.idleSince, handle});
}

void ConnectionGuard::dropGuest(const State& s) {
    --guests_;
    const auto it = guestsOf_.find(s.address);
    // The entry goes at zero, so guestsOf_ holds only addresses with live guests.
    if (it != guestsOf_.end() && --it->second <= 0) {
        guestsOf_.erase(it);
    }
}

void ConnectionGuard::forget(ConnectionHandle handle) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return;
    }
    const State& s = it->second;
    // Bytes are given back for consoles as well as guests.
    held_ -= s.received;
    if (!s.console) {
        unmarkIdle(handle, s);
        dropGuest(s);
    }
    states_.erase(it);
}

void ConnectionGuard::loggedIn(ConnectionHandle handle) {
    const auto it = states_.find(handle);
    if (it == states_.end() || it->second.console) {
        return;
    }
    unmarkIdle(handle, it->second);
    dropGuest(it->second);
    it->second.console = true;
}

void ConnectionGuard::asked(ConnectionHandle handle, bool busy, int64_t now) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return;
    }
    State& s = it->second;
    unmarkIdle(handle, s);
    s.busy = busy;
    markIdle(handle, s, now);
}

void ConnectionGuard::loginRefused(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it != states_.end()) {
        // max keeps an earlier refusal time from moving the login deadline back.
        it->second.loginFrom = std::max(it->second.loginFrom, now);
    }
}

void ConnectionGuard::messageStarted(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it != states_.end()) {
        it->second.messageStart = now;
    }
}

bool ConnectionGuard::hold(ConnectionHandle handle, qsizetype received, qsizetype claimed) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        // An unknown connection may only report zero bytes.
        return received == 0;
    }
    State& s = it->second;
    const qsizetype total = held_ - s.received + received;
    // Refused only when the message grows, exceeds the share and the new total exceeds the budget;
    // with share 100, budget 1000 and 1000 held, 100 bytes pass but 101 fail.
    if (received > s.received && received > limits_.unfinishedShare &&
        total > limits_.unfinishedBudget) {
        return false;
    }
    held_ = total;
    s.received = received;
    // claimed is never below received, so the deadline covers at least the bytes that came.
    s.claimed = received == 0 ? 0 : std::max(claimed, received);
    return true;
}

bool ConnectionGuard::takeBeforeLogin(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return true;
    }
    State& s = it->second;
    // Windows start at a request; secondStart begins far in the past so the first request opens
    // one.
    if (now - s.secondStart >= 1000) {
        s.secondStart = now;
        s.taken = 0;
    }
    if (s.taken >= limits_.requestsPerSecondBeforeLogin) {
        return false;
    }
    ++s.taken;
    return true;
}

std::vector<ConnectionGuard::Expiry> ConnectionGuard::expired(int64_t now) const {
    std::vector<Expiry> out;
    for (const auto& [handle, s] : states_) {
        // The login deadline runs even while the guest is busy.
        if (!s.console && now - s.loginFrom >= limits_.loginMs) {
            out.push_back({handle, Refusal::LoginTime});
            continue;
        }
        if (s.received == 0 || s.busy) {
            continue;
        }
        // With messageMs 60, 100 bytes a second and 10 claimed: 60 + 100 = 160 ms.
        const int64_t allowed =
            limits_.messageMs + static_cast<int64_t>(s.claimed) * 1000 /
                                    std::max<qsizetype>(1, limits_.messageBytesPerSecond);
        if (now - s.messageStart >= allowed) {
            out.push_back({handle, Refusal::MessageTime});
        }
    }
    return out;
}

bool ConnectionGuard::startsBurst(Refusal kind, int64_t now) {
    int64_t& last = lastRefusal_[static_cast<int>(kind)];
    const bool starts = now - last >= limits_.burstQuietMs;
    // last moves on every refusal, so refusals at 0, 99 and 198 with quiet 100 stay one burst.
    last = now;
    return starts;
}
