#include "protocol/connection_guard.h"

#include <algorithm>
#include <map>

ConnectionGuard::Admission ConnectionGuard::admit(ConnectionHandle handle, const QString& address,
                                                  int64_t now, const Test& counts,
                                                  const Test& loginWaiting) {
    Admission a;
    int counted = 0;
    int fromAddress = 0;
    for (const auto& [h, s] : states_) {
        if (counts(h)) {
            ++counted;
            // Of its own address, one whose login is already here is a console.
            fromAddress += s.address == address && !loginWaiting(h) ? 1 : 0;
        }
    }
    const bool addressShareTaken = fromAddress >= limits_.maxBeforeLoginPerAddress;
    const bool capReached = connections() >= limits_.maxConnections;
    if (addressShareTaken || counted >= limits_.maxBeforeLogin || capReached) {
        a.evict = whoGivesWay(addressShareTaken ? address : QString(), counts, loginWaiting);
        // Nobody to give way: the share is held by connections whose logins have come;
        // they are consoles, and so the new one is let in while the cap allows.
        if (a.evict == 0 && capReached) {
            return a;
        }
    }
    a.admitted = true;
    State s;
    s.address = address;
    s.loginFrom = now;
    s.messageStart = now;
    states_[handle] = s;
    return a;
}

ConnectionHandle ConnectionGuard::whoGivesWay(const QString& address, const Test& counts,
                                              const Test& loginWaiting) const {
    // The candidates of each address, oldest (lowest handle) first.
    std::map<QString, std::vector<ConnectionHandle>> byAddress;
    for (const auto& [h, s] : states_) {
        if ((address.isNull() || s.address == address) && counts(h)) {
            byAddress[s.address].push_back(h);
        }
    }
    std::vector<std::vector<ConnectionHandle>*> order;
    for (auto& [a, handles] : byAddress) {
        std::sort(handles.begin(), handles.end());
        order.push_back(&handles);
    }
    // The address that holds the most first; of those that hold as many, the one whose
    // oldest connection is oldest.
    std::sort(order.begin(), order.end(), [](const auto* x, const auto* y) {
        return x->size() != y->size() ? x->size() > y->size() : x->front() < y->front();
    });
    for (const auto* handles : order) {
        for (const ConnectionHandle h : *handles) {
            if (!loginWaiting(h)) {
                return h;
            }
        }
    }
    return 0;
}

void ConnectionGuard::forget(ConnectionHandle handle) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return;
    }
    held_ -= it->second.received;
    states_.erase(it);
}

void ConnectionGuard::loginRefused(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it != states_.end()) {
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
        return received == 0;
    }
    State& s = it->second;
    const qsizetype total = held_ - s.received + received;
    if (received > s.received && received > limits_.unfinishedShare &&
        total > limits_.unfinishedBudget) {
        return false;
    }
    held_ = total;
    s.received = received;
    s.claimed = received == 0 ? 0 : std::max(claimed, received);
    return true;
}

bool ConnectionGuard::takeBeforeLogin(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return true;
    }
    State& s = it->second;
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

std::vector<ConnectionGuard::Expiry> ConnectionGuard::expired(int64_t now, const Test& keepsPlace,
                                                              const Test& waiting) const {
    std::vector<Expiry> out;
    for (const auto& [handle, s] : states_) {
        if (now - s.loginFrom >= limits_.loginMs && !keepsPlace(handle)) {
            out.push_back({handle, Refusal::LoginTime});
            continue;
        }
        if (s.received == 0 || waiting(handle)) {
            continue;
        }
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
    last = now;
    return starts;
}
