/*
 * Sends a saved file's name, together with the console's type, cmd and row, to the console's local
 * server. It then waits for a one-byte acknowledgement and maps each outcome onto a HandBack
 * value.
 */
#include "console_link.h"

#include <QEventLoop>
#include <QLocalSocket>

#include "link/prompt_handback.h"

namespace sonalet::link {

ConsoleLink::ConsoleLink(const CommandLine& cl)
    : server_(cl.consoleServer), type_(cl.type), cmd_(cl.cmd), row_(cl.row) {}

HandBack ConsoleLink::handBack(const QString& fileName) const {
    // No connection is attempted without both a server name and a file name.
    if (server_.isEmpty() || fileName.isEmpty()) {
        return HandBack::NoConsole;
    }
    QLocalSocket socket;
    socket.connectToServer(server_);
    if (!socket.waitForConnected(5000)) {
        return HandBack::Unreachable;
    }
    socket.write(handback::encode({type_, cmd_, row_, fileName}));
    // The local event loop keeps events flowing while waiting. A reply, a disconnect or an error
    // each quits it. `result` stays Refused unless the first byte read equals kAck.
    QEventLoop loop;
    HandBack result = HandBack::Refused;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.read(1) == QByteArray(1, handback::kAck)) {
            result = HandBack::Acknowledged;
        }
        loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    // The loop runs only while still connected. If the connection is already gone, the result
    // stays Refused without waiting.
    if (socket.state() == QLocalSocket::ConnectedState) {
        loop.exec();
    }
    socket.abort();
    return result;
}

}  // namespace sonalet::link
