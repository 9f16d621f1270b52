#include "protocol/connection_guard.h"

bool ConnectionGuard::admit(ConnectionHandle handle, int64_t now) {
    if (connections() >= limits_.maxConnections) {
        return false;
    }
    states_[handle] = State{now, 0};
    return true;
}

void ConnectionGuard::forget(ConnectionHandle handle) {
    const auto it = states_.find(handle);
    if (it == states_.end()) {
        return;
    }
    held_ -= it->second.held;
    states_.erase(it);
}

void ConnectionGuard::received(ConnectionHandle handle, int64_t now) {
    const auto it = states_.find(handle);
    if (it != states_.end()) {
        it->second.lastByte = now;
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

std::vector<ConnectionHandle> ConnectionGuard::expired(
    int64_t now, const std::function<bool(ConnectionHandle)>& loggedIn,
    const std::function<bool(ConnectionHandle)>& waiting) const {
    std::vector<ConnectionHandle> out;
    for (const auto& [handle, s] : states_) {
        const int64_t quiet = now - s.lastByte;
        const bool stalled = s.held > 0 && quiet >= limits_.stalledMs;
        const bool silent = s.held == 0 && quiet >= limits_.silentMs && !loggedIn(handle);
        if ((stalled || silent) && !waiting(handle)) {
            out.push_back(handle);
        }
    }
    return out;
}

bool ConnectionGuard::startsBurst(Refusal kind, int64_t now) {
    int64_t& last = lastRefusal_[kind == Refusal::Cap ? 0 : 1];
    const bool starts = now - last >= limits_.burstQuietMs;
    last = now;
    return starts;
}
