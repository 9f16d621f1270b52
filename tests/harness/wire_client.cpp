/*
 * Implements a blocking console client over one QTcpSocket. Replies are split by the int32 Len at
 * each message's offset 0. Bytes read past one message stay in `pending_` for the next
 * readMessage() or for waitClosed(). Every wait uses `timeoutMs_`, which login() raises for the
 * duration of its request.
 */
#include "harness/wire_client.h"

#include <QHostAddress>
#include <algorithm>
#include <utility>

#include "harness/messages.h"
#include "wire/packet.h"

namespace harness {

bool WireClient::connectTo(quint16 port, const QString& host, const QString& from) {
    // Binding before connecting fixes the source address of the connection.
    if (!from.isEmpty() && !socket_.bind(QHostAddress(from))) {
        return false;
    }
    socket_.connectToHost(host, port);
    return socket_.waitForConnected(timeoutMs_);
}

void WireClient::disconnect() {
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.waitForDisconnected(timeoutMs_);
    }
}

void WireClient::send(const QByteArray& bytes) {
    socket_.write(bytes);
    // Writing stops early on the first wait that times out, leaving the rest unsent.
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(timeoutMs_)) {
            return;
        }
    }
}

QByteArray WireClient::readMessage() {
    for (;;) {
        // Example: with 600 bytes pending and Len 277, the first 277 are returned and 323 stay for
        // the next call.
        if (pending_.size() >= 4) {
            const int32_t len = wire::getI32(pending_, 0);
            // A bad Len returns empty but leaves `pending_` untouched, so later reads see the same
            // bytes.
            if (len < packet::kHeaderSize) {
                return {};
            }
            if (pending_.size() == len) {
                return std::exchange(pending_, QByteArray());
            }
            if (pending_.size() > len) {
                const QByteArray m = pending_.left(len);
                pending_.remove(0, len);
                return m;
            }
            // A large message is gathered in one buffer of its size.
            pending_.reserve(len);
        }
        // A wait happens only when the socket has nothing buffered.
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(timeoutMs_)) {
            return {};
        }
        pending_.append(socket_.readAll());
    }
}

QByteArray WireClient::request(const QByteArray& message) {
    send(message);
    return readMessage();
}

// Leftovers from earlier reads count as unread, so any bytes still pending make this false.
bool WireClient::waitClosed(QByteArray* unread) {
    while (socket_.state() == QAbstractSocket::ConnectedState) {
        if (!socket_.waitForReadyRead(timeoutMs_)) {
            break;
        }
        pending_.append(socket_.readAll());
    }
    pending_.append(socket_.readAll());
    if (unread) {
        *unread = pending_;
    }
    const bool closed = socket_.state() != QAbstractSocket::ConnectedState;
    return closed && pending_.isEmpty();
}

QByteArray WireClient::login(const QString& login, const QString& password) {
    // Hashing the password takes long on a loaded machine: a login gets ample time
    // whatever the client waits for other replies.
    const int kept = timeoutMs_;
    timeoutMs_ = std::max(timeoutMs_, 30000);
    QByteArray reply = request(msg::login(login, password));
    timeoutMs_ = kept;
    return reply;
}

}  // namespace harness
