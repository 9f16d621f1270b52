#include "protocol/console_server.h"

#include <QTcpSocket>
#include <exception>

#include "log/exception_log.h"
#include "log/service_log.h"
#include "wire/packet.h"

namespace {

const QString kNoSocket = QStringLiteral("Не найден сокет с указанным хэндлом");
const QString kError = QStringLiteral("Ошибка!");

// The category of a socket error, in the service's words.
QString errorCategory(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("lookup error");
        case QAbstractSocket::ConnectionRefusedError:
        case QAbstractSocket::SocketTimeoutError:
            return QStringLiteral("ошибка соединения с клиентом");
        case QAbstractSocket::NetworkError:
        case QAbstractSocket::SocketResourceError:
            return QStringLiteral("ошибка получения данных");
        case QAbstractSocket::DatagramTooLargeError:
            return QStringLiteral("ошибка посылки данных");
        default:
            return QStringLiteral("общая ошибка");
    }
}

}  // namespace

ConsoleServer::ConsoleServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &ConsoleServer::onNewConnection);
}

ConsoleServer::~ConsoleServer() {
    for (QTcpSocket* s : std::as_const(sockets_)) {
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

bool ConsoleServer::open(int port, QString* error, const QHostAddress& address) {
    if (server_.isListening()) {
        return true;
    }
    if (!server_.listen(address, static_cast<quint16>(port))) {
        if (error) {
            *error = server_.errorString();
        }
        return false;
    }
    return true;
}

void ConsoleServer::notifyStopAndClose() {
    const QByteArray notice = packet::makeError(ntfServerStopped);
    for (QTcpSocket* s : std::as_const(sockets_)) {
        s->write(notice);
        s->flush();
    }
    server_.close();
    for (QTcpSocket* s : std::as_const(sockets_)) {
        // The loop that would finish the write stops with the service: hand the
        // notice to the system before the connection closes.
        if (s->bytesToWrite() > 0) {
            s->waitForBytesWritten(1000);
        }
        s->disconnect(this);
        s->disconnectFromHost();
        s->deleteLater();
    }
    sockets_.clear();
    clients_.clear();
    held_.clear();
}

void ConsoleServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ConnectionHandle handle = ++lastHandle_;
        if (handle == 0) {
            handle = ++lastHandle_;
        }
        sockets_.insert(handle, socket);
        TClientRec rec;
        rec.SocketHandle = handle;
        clients_.push_back(std::move(rec));
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, handle] { onReadyRead(socket, handle); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket, handle] { onDisconnected(socket, handle); });
        connect(
            socket, &QTcpSocket::errorOccurred, this,
            [this, socket, handle](QAbstractSocket::SocketError e) { onError(socket, handle, e); });
    }
}

void ConsoleServer::onReadyRead(QTcpSocket* socket, ConnectionHandle handle) {
    if (socket->bytesAvailable() <= 0) {
        return;
    }
    const QByteArray bytes = socket->readAll();
    int index = FindClient(handle);
    if (index < 0) {
        WriteLogMsg(kError, QStringLiteral("ServerClientRead"), QString(), kNoSocket);
        return;
    }
    clients_[index].Buffer.append(bytes);
    // Every whole message in the buffer, in order; a handler may close its own
    // connection, so the record is looked up again for each one.
    QByteArray message;
    while ((index = FindClient(handle)) >= 0) {
        const FrameBuffer::Result r = clients_[index].Buffer.take(message);
        if (r == FrameBuffer::Result::Incomplete) {
            break;
        }
        if (r == FrameBuffer::Result::BadLength) {
            // Without a usable Len the next message cannot be found: refuse, then close.
            clients_[index].Buffer.clear();
            SendCode(errUnknownRequest, handle);
            dropConnection(handle);
            break;
        }
        dispatch(handle, message);
    }
}

void ConsoleServer::dispatch(ConnectionHandle handle, const QByteArray& message) {
    if (packet::kind(message) != packet::kKindRequest) {
        return;  // not a request: dropped without a reply
    }
    int32_t code = packet::code(message);
    if (databaseCheck_ && !databaseCheck_()) {
        code = 0;
    }
    const RequestTable::Entry* entry = table_.find(code);
    if (!entry) {
        SendCode(errUnknownRequest, handle);
        return;
    }
    const int index = FindClient(handle);
    if (index < 0) {
        return;
    }
    const std::vector<int>& rights = entry->info->rights;
    if (!rights.empty()) {
        bool held = false;
        for (int r : rights) {
            held = held || clients_[index].holds(r);
        }
        if (!held) {
            SendCode(errNoRights, handle);
            return;
        }
    }

    current_ = handle;
    currentAnswered_ = false;
    QString failure;
    try {
        entry->handler(Request{*this, handle, message});
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("неизвестное исключение");
    }
    const bool answered = currentAnswered_;
    current_ = 0;
    if (!failure.isNull()) {
        ApplicationException(QString::fromLatin1(entry->info->handlerName) + QStringLiteral(": ") +
                             failure);
        // The console waits for exactly one reply; it must not wait forever.
        if (!answered) {
            SendCode(errQuery, handle);
        }
    }
}

void ConsoleServer::onDisconnected(QTcpSocket* socket, ConnectionHandle handle) {
    const int index = FindClient(handle);
    if (index >= 0) {
        clients_.erase(clients_.begin() + index);
    }
    forget(handle);
    sockets_.remove(handle);
    socket->disconnect(this);
    socket->deleteLater();
}

void ConsoleServer::onError(QTcpSocket* socket, ConnectionHandle handle,
                            QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return;  // the console closed its end: an ordinary disconnect follows
    }
    WriteLogMsg(QStringLiteral("Ошибка сокета"), QStringLiteral("ServerClientError"), QString(),
                QStringLiteral("Категория: ") + errorCategory(error) + QStringLiteral(". Код: ") +
                    QString::number(static_cast<int>(error)));
    const int index = FindClient(handle);
    if (index < 0) {
        WriteLogMsg(kError, QStringLiteral("ServerClientError"), QString(), kNoSocket);
        return;
    }
    // A half-received message cannot be finished on a connection that failed:
    // close it so its leftovers never reach a later request.
    clients_[index].Buffer.clear();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        dropConnection(handle);
    } else {
        onDisconnected(socket, handle);
    }
}

void ConsoleServer::dropConnection(ConnectionHandle handle) {
    QTcpSocket* socket = FindSocket(handle);
    if (!socket) {
        return;
    }
    // Pending replies are still written before the close; the record goes at once
    // so no further bytes of this connection are taken.
    const int index = FindClient(handle);
    if (index >= 0) {
        clients_.erase(clients_.begin() + index);
    }
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->disconnectFromHost();
}

int ConsoleServer::FindClient(ConnectionHandle handle) const {
    for (size_t i = 0; i < clients_.size(); ++i) {
        if (clients_[i].SocketHandle == handle) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QTcpSocket* ConsoleServer::FindSocket(ConnectionHandle handle) const {
    return sockets_.value(handle, nullptr);
}

void ConsoleServer::send(const QByteArray& bytes, ConnectionHandle handle) {
    if (handle == 0) {
        return;
    }
    if (handle == current_) {
        currentAnswered_ = true;
    }
    const auto it = held_.find(handle);
    if (it != held_.end()) {
        it->second.push_back({0, true, bytes});
        return;
    }
    write(bytes, handle);
}

DeferredReply ConsoleServer::defer(ConnectionHandle handle) {
    if (handle == current_) {
        currentAnswered_ = true;
    }
    const uint64_t slot = ++lastSlot_;
    if (FindSocket(handle)) {
        held_[handle].push_back({slot, false, {}});
    }
    return DeferredReply(this, handle, slot);
}

void ConsoleServer::complete(ConnectionHandle handle, uint64_t slot, const QByteArray& bytes) {
    const auto it = held_.find(handle);
    if (it == held_.end()) {
        return;  // the connection has gone
    }
    std::deque<Held>& queue = it->second;
    for (Held& h : queue) {
        if (h.slot == slot && !h.ready) {
            h.ready = true;
            h.bytes = bytes;
            break;
        }
    }
    while (!queue.empty() && queue.front().ready) {
        const QByteArray out = std::move(queue.front().bytes);
        queue.pop_front();
        write(out, handle);
    }
    if (queue.empty()) {
        held_.erase(it);
    }
}

void ConsoleServer::forget(ConnectionHandle handle) {
    held_.erase(handle);
}

void ConsoleServer::write(const QByteArray& bytes, ConnectionHandle handle) {
    QTcpSocket* socket = FindSocket(handle);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    // The socket keeps what the system does not take at once and writes it as the
    // connection drains, so the reply reaches the console whole.
    socket->write(bytes);
}

void ConsoleServer::SendMsg(QByteArray message, ConnectionHandle handle) {
    message.resize(packet::kFixedSize, '\0');
    wire::putI32(message, packet::kOffLen, packet::kFixedSize);
    send(message, handle);
}

void ConsoleServer::SendCode(int32_t code, ConnectionHandle handle) {
    send(packet::makeError(code), handle);
}

void DeferredReply::sendWhole(const QByteArray& message) const {
    if (server_) {
        server_->complete(handle_, slot_, message);
    }
}

void DeferredReply::sendFixed(const QByteArray& message) const {
    QByteArray m = message;
    m.resize(packet::kFixedSize, '\0');
    wire::putI32(m, packet::kOffLen, packet::kFixedSize);
    sendWhole(m);
}

void DeferredReply::sendCode(int32_t code) const {
    sendWhole(packet::makeError(code));
}

void ConsoleServer::SendWhole(const QByteArray& message, ConnectionHandle handle) {
    send(message, handle);
}

void ConsoleServer::notifyRightHolders(int right, int32_t code) {
    for (const TClientRec& c : clients_) {
        if (c.holds(right)) {
            SendCode(code, c.SocketHandle);
        }
    }
}
