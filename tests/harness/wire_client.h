#pragma once
// A console for tests: a blocking TCP client that speaks the console protocol.
// It sends requests and reads back exactly one whole message at a time. Use it
// from a thread other than the service's.

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

#include "records/user_rec.h"

namespace harness {

class WireClient {
public:
    explicit WireClient(int timeoutMs = 20000) : timeoutMs_(timeoutMs) {}

    // How long each wait for the service lasts from now on.
    void setTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }

    // Connects to the service; `from` (a loopback address such as 127.0.0.2) is the
    // address the connection comes from, the system's choice when empty.
    bool connectTo(quint16 port, const QString& host = QStringLiteral("127.0.0.1"),
                   const QString& from = QString());
    void disconnect();

    // Writes the bytes as they are (whole messages, pieces, or several at once).
    void send(const QByteArray& bytes);
    // Reads exactly one whole message (Len bytes); empty on time-out, on a closed
    // connection or when the Len read is below the header size.
    QByteArray readMessage();
    // Sends one message and reads the one message that answers it.
    QByteArray request(const QByteArray& message);

    // True when the service closes the connection within the time-out, with no
    // further message before the close (`unread` receives any that came).
    bool waitClosed(QByteArray* unread = nullptr);

    // Logs in with request 1; returns the reply.
    QByteArray login(const QString& login, const QString& password);

    QTcpSocket& socket() { return socket_; }

private:
    int timeoutMs_;
    QTcpSocket socket_;
    QByteArray pending_;
};

}  // namespace harness
