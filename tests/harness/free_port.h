#pragma once
// A TCP port for a service started as a process, which takes only the ports its settings
// allow. The port comes from the system and is left in TIME_WAIT: no other socket gets it
// from the system for a minute, while a listener that reuses addresses (as Qt's does) binds
// it at once.

#include <QTcpServer>
#include <QTcpSocket>

namespace harness {

// A free port above 1000, or 0 when none could be had.
inline quint16 reservedPort() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            return 0;
        }
        const quint16 port = server.serverPort();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        if (!client.waitForConnected(5000) || !server.waitForNewConnection(5000)) {
            return 0;
        }
        // The accepted side closes first, so that it is the one left in TIME_WAIT.
        QTcpSocket* accepted = server.nextPendingConnection();
        accepted->disconnectFromHost();
        if (accepted->state() != QAbstractSocket::UnconnectedState) {
            accepted->waitForDisconnected(5000);
        }
        client.waitForDisconnected(5000);
        delete accepted;
        if (port > 1000) {
            return port;
        }
    }
    return 0;
}

}  // namespace harness
