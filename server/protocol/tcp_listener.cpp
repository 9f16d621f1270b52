/*
 * Reads the peer address of each accepted descriptor with getpeername, then hands the descriptor
 * and address to the admit callback. When the read fails, the address stays null.
 */
#include "protocol/tcp_listener.h"

#include <sys/socket.h>

void TcpListener::incomingConnection(qintptr descriptor) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    QHostAddress address;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) ==
        0) {
        address.setAddress(reinterpret_cast<const sockaddr*>(&peer));
    }
    admit_(descriptor, address);
}
