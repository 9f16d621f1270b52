#pragma once
// TClientRec: one console connection as the service keeps it.

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "wire/frame_buffer.h"
#include "wire/packet.h"

// Identifies one accepted connection among the live ones. Handles are never
// zero and never reused while the service runs (a 64-bit count of the connections
// accepted), so a reply for a connection that has gone cannot reach a newer one.
using ConnectionHandle = uint64_t;

struct TClientRec {
    ConnectionHandle SocketHandle = 0;
    packet::Rights Rights{};  // all zero until a login succeeds
    QString Login;            // upper-case, at most 20 characters; empty until a login succeeds
    FrameBuffer Buffer;       // bytes of the message being received
    // The address the connection counts under: an IPv4 address, or an IPv6 /64 (peer_key.h).
    QString Address;

    // True when the connection holds at least one of the rights.
    bool holdsAny(std::initializer_list<int> rights) const {
        for (int r : rights) {
            if (r >= 1 && r <= kRightCount && Rights[r]) {
                return true;
            }
        }
        return false;
    }
    bool holds(int right) const { return holdsAny({right}); }
};
