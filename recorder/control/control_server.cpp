/*
 * Listens on the service folder's socket, runs each request line it reads as one command on the
 * simulated recorder, and writes one reply line back per request. Connections arrive only after
 * listen() succeeds. Each connection keeps its partial line in buffers_ from the moment it
 * connects until it disconnects.
 */
#include "control/control_server.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "control/control_protocol.h"
#include "control/sim_command.h"

namespace sim {

SimControlServer::SimControlServer(SimulatedRecorder& recorder, const QString& serviceDir,
                                   QObject* parent)
    : QObject(parent),
      recorder_(recorder),
      serviceDir_(serviceDir),
      server_(new QLocalServer(this)) {
    // This is set before listen(), so the socket file is created open only to this user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SimControlServer::onNewConnection);
}

SimControlServer::~SimControlServer() {
    server_->close();
}

SimControlServer::Listen SimControlServer::listen(QString& error) {
    const QString path = control::socketPath(serviceDir_);
    {
        // A 200 ms connection attempt tells a live server from a leftover file, since only a live
        // one accepts. The probe closes at the end of the block, before the file is removed.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            error = QStringLiteral("another simulated recorder already serves %1").arg(path);
            return Listen::Taken;
        }
    }
    // A file left by a stopped service would make listen() fail, so it is removed once nothing has
    // answered on it.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, server_->errorString());
        return Listen::Failed;
    }
    return Listen::Open;
}

void SimControlServer::onNewConnection() {
    // Several connections can be pending on one signal, so the loop takes all of them.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        buffers_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            // deleteLater is used because the socket is still emitting the signal this lambda runs
            // in.
            socket->deleteLater();
        });
    }
}

void SimControlServer::onReadyRead(QLocalSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    // A read may hold part of a line or several lines. The loop answers each whole line in order
    // and keeps the rest for the next read.
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0) {
            // If no newline arrives within kMaxLine bytes, the peer is cut off rather than
            // buffered without limit.
            if (buffer.size() > control::kMaxLine) {
                buffers_.remove(socket);
                socket->abort();
            }
            return;
        }
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        QStringList args;
        const SimResult result = control::decodeRequest(line, args)
                                     ? runCommand(recorder_, args, serviceDir_)
                                     : SimResult::error(QStringLiteral("malformed request"));
        socket->write(control::encodeReply(result));
    }
}

}  // namespace sim
