#include "protocol/connection_guard.h"

#include <QHash>

ConnectionGuard::Admission ConnectionGuard::admit(ConnectionHandle handle, const QString& address,
                                                  int64_t now, const Test& loggedIn) {
    Admission a;
    int waiting = 0;
    int fromAddress = 0;
    for (const auto& [h, s] : states_) {
        if (!loggedIn(h)) {
            ++waiting;
            fromAddress += s.address == address ? 1 : 0;
        }
    }
    const bool shareTaken = fromAddress >= limits_.maxBeforeLoginPerAddress ||
                            waiting >= limits_.maxBeforeLogin ||
                            connections() >= limits_.maxConnections;
    if (shareTaken) {
        a.evict = whoGivesWay(fromAddress >= limits_.maxBeforeLoginPerAddress ? address : QString(),
                              loggedIn);
        if (a.evict == 0) {
            return a;
        }
    }
    a.admitted = true;
    states_[handle] = State{address, now, now, 0};
    return a;
}

ConnectionHandle ConnectionGuard::whoGivesWay(const QString& address, const Test& loggedIn) const {
    // Without an address of its own: the address that holds the most connections not
    // logged in.
    QString from = address;
    if (from.isNull()) {
        QHash<QString, int> counts;
        int most = 0;
        for (const auto& [h, s] : states_) {
            if (!loggedIn(h)) {
                const int n = ++counts[s.address];
                if (n > most) {
                    most = n;
                    from = s.address;
                }
            }
        }
    }
    ConnectionHandle oldest = 0;
    int64_t oldestAt = 0;
    for (const auto& [h, s] : states_) {
        if (s.address == from && !loggedIn(h) &&
            (oldest == 0 || s.connected < oldestAt || (s.connected == oldestAt && h < oldest))) {
            oldest = h;
            oldestAt = s.connected;
        }
    }
    return oldest;
}

void ConnectionGuard::forget(ConnectionHandle handle) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return;
    }
    held_ -= it->second.held;
    states_.erase(it);
}

void ConnectionGuard::messageStarted(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it != states_.end()) {
        it->second.messageStart = now;
    }
}

bool ConnectionGuard::hold(ConnectionHandle handle, qsizetype bytes) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return bytes == 0;
    }
    const qsizetype total = held_ - it->second.held + bytes;
    if (bytes > it->second.held && total > limits_.unfinishedBudget) {
        return false;
    }
    held_ = total;
    it->second.held = bytes;
    return true;
}

std::vector<ConnectionGuard::Expiry> ConnectionGuard::expired(int64_t now, const Test& loggedIn,
                                                              const Test& waiting) const {
    std::vector<Expiry> out;
    for (const auto& [handle, s] : states_) {
        if (now - s.connected >= limits_.loginMs && !loggedIn(handle)) {
            out.push_back({handle, Refusal::LoginTime});
            continue;
        }
        if (s.held == 0 || waiting(handle)) {
            continue;
        }
        const int64_t allowed =
            limits_.messageMs + static_cast<int64_t>(s.held) * 1000 /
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
    last = now;
    return starts;
}
