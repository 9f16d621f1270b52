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

// How far the connection's login has come, for the connections that have not logged in.
enum class LoginStage : uint8_t {
    None,      // no login yet, or the last one failed on something else than the password
    UnderWay,  // its first login has come and is being checked: it is a console
    Refused,   // a login of it was refused (wrong password or unknown login)
};

struct TClientRec {
    ConnectionHandle SocketHandle = 0;
    packet::Rights Rights{};  // all zero until a login succeeds
    QString Login;            // upper-case, at most 20 characters; empty until a login succeeds
    FrameBuffer Buffer;       // bytes of the message being received
    // The address the connection counts under: an IPv4 address, or an IPv6 /64 (peer_key.h).
    QString Address;
    LoginStage Stage = LoginStage::None;
    // Refused first logins whose cost this connection carries: its own, and those of
    // connections of its address that gave way to it. It pays them to its address's fresh
    // clock when it goes; each refused repeated login of it (paid on the guess clock) clears
    // one, and a login that succeeds clears them all.
    int Unpaid = 0;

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
