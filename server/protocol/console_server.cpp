#include "protocol/console_server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QTcpSocket>
#include <algorithm>
#include <exception>

#include "log/exception_log.h"
#include "log/service_log.h"
#include "protocol/peer_key.h"
#include "time/clock_timer.h"
#include "wire/packet.h"

namespace {

// What the system hands over of a connection at a time; the rest waits in the
// system's buffers (and the sender waits) until the service takes it.
constexpr qint64 kReadChunk = 64 * 1024;
// Replies a logged-in console has not taken yet beyond which its further requests wait
// (before login: ConsoleLimits::unreadBeforeLogin).
constexpr qint64 kMaxUnsent = 1024 * 1024;
// Connections the system keeps waiting to be accepted.
constexpr int kListenBacklog = 1024;
// How often connections past their deadlines are looked for.
constexpr int64_t kSweepMs = 1000;
// Descriptors the service keeps for its own files, database, recorder and threads besides
// the port's connections.
constexpr rlim_t kOwnDescriptors = 256;

// Raises the process's limit of open descriptors as far as the system lets it, up to
// `wanted`, and says how many may be open.
rlim_t descriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return wanted;
    }
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        const rlim_t raised =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        rlimit want = limit;
        want.rlim_cur = raised;
        if (::setrlimit(RLIMIT_NOFILE, &want) == 0) {
            limit.rlim_cur = raised;
        }
    }
    return limit.rlim_cur;
}

const QString kNoSocket = QStringLiteral("Не найден сокет с указанным хэндлом");
const QString kError = QStringLiteral("Ошибка!");

// The address a connection comes from; an IPv4 peer of a dual-stack port in its own form.
QString peerOf(const QTcpSocket* socket) {
    return peerText(socket->peerAddress());
}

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

ConsoleServer::ConsoleServer(QObject* parent)
    : QObject(parent),
      server_(
          [this](qintptr descriptor, const QHostAddress& peer) { onIncoming(descriptor, peer); }),
      sweepTimer_(std::make_unique<ClockTimer>(kSweepMs, [this] { sweep(); })) {
    // An accept that failed for want of a resource (the listener then stops taking
    // connections): logged, and taken up again at the next sweep.
    connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        acceptPaused_ = true;
        WriteLogMsg(QStringLiteral("Ошибка сокета"), QStringLiteral("ServerClientError"), QString(),
                    QStringLiteral("Категория: ошибка при принятии запроса от клиента. Код: ") +
                        QString::number(static_cast<int>(e)));
    });
}

ConsoleServer::~ConsoleServer() {
    for (QTcpSocket* s : std::as_const(sockets_)) {
        s->disconnect(this);
        s->abort();
        delete s;
    }
    freeRetired();
}

bool ConsoleServer::open(int port, QString* error, const QHostAddress& address) {
    if (server_.isListening()) {
        return true;
    }
    fitPlacesToDescriptors();
    // Connections that wait to be accepted: under a flood of connections a console's is
    // queued behind them rather than dropped by the system (and tried again a second later).
    server_.setListenBacklogSize(kListenBacklog);
    if (!server_.listen(address, static_cast<quint16>(port))) {
        if (error) {
            *error = server_.errorString();
        }
        return false;
    }
    sweepTimer_->start();
    return true;
}

void ConsoleServer::fitPlacesToDescriptors() {
    ConsoleLimits l = guard_.limits();
    const auto places = static_cast<rlim_t>(l.maxGuests + l.maxConsoles);
    const rlim_t limit = descriptorLimit(places + kOwnDescriptors);
    if (limit >= places + kOwnDescriptors) {
        return;
    }
    // The system lets the service open fewer files than its places need: the guests get
    // what is left, so that an accept never fails for want of a descriptor.
    const rlim_t room = limit > kOwnDescriptors ? limit - kOwnDescriptors : 0;
    l.maxConsoles = static_cast<int>(std::min<rlim_t>(room / 2, rlim_t(l.maxConsoles)));
    l.maxGuests = static_cast<int>(room) - l.maxConsoles;
    l.maxGuestsPerAddress = std::min(l.maxGuestsPerAddress, l.maxGuests);
    guard_.setLimits(l);
    WriteLogMsg(kError, QStringLiteral("ServerOpen"), QString(),
                QStringLiteral("Система разрешает службе открыть %1 файлов: соединений без "
                               "входа в систему не больше %2, вошедших в систему не больше %3")
                    .arg(limit)
                    .arg(l.maxGuests)
                    .arg(l.maxConsoles));
}

void ConsoleServer::notifyStopAndClose() {
    const QByteArray notice = packet::makeError(ntfServerStopped);
    for (QTcpSocket* s : std::as_const(sockets_)) {
        // No request is taken any more, also not while the notice is written.
        disconnect(s, &QTcpSocket::readyRead, this, nullptr);
        disconnect(s, &QTcpSocket::bytesWritten, this, nullptr);
    }
    for (QTcpSocket* s : std::as_const(sockets_)) {
        s->write(notice);
        s->flush();
    }
    server_.close();
    sweepTimer_->stop();
    for (QTcpSocket* s : std::as_const(sockets_)) {
        // The loop that would finish the write stops with the service: hand the
        // notice to the system before the connection closes.
        if (s->bytesToWrite() > 0) {
            s->waitForBytesWritten(1000);
        }
        s->disconnect(this);
        s->disconnectFromHost();
        retire(s);
    }
    for (const ConnectionHandle handle : sockets_.keys()) {
        guard_.forget(handle);
    }
    sockets_.clear();
    clients_.clear();
    positions_.clear();
    held_.clear();
    inputHeld_.clear();
    rateHeld_.clear();
    resumeQueued_.clear();
    closeWhenAnswered_.clear();
}

void ConsoleServer::onIncoming(qintptr descriptor, const QHostAddress& peer) {
    if (peer.isNull()) {
        ::close(static_cast<int>(descriptor));  // it has gone before it was taken
        return;
    }
    const ConnectionHandle handle = ++lastHandle_;
    const QString address = peerKey(peer);
    const int64_t now = appClock().elapsedMs();
    const ConnectionGuard::Admission admission = guard_.admit(handle, address, now);
    if (!admission.admitted) {
        ::close(static_cast<int>(descriptor));
        logRefusal(admission.why, peerText(peer), now);
        return;
    }
    if (admission.evict != 0) {
        logRefusal(ConnectionGuard::Refusal::GaveWay, peerAddress(admission.evict), now);
        closeNow(admission.evict);
    }
    auto* socket = new QTcpSocket(&server_);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        guard_.forget(handle);
        delete socket;
        return;
    }
    socket->setReadBufferSize(kReadChunk);
    sockets_.insert(handle, socket);
    TClientRec rec;
    rec.SocketHandle = handle;
    rec.Address = address;
    positions_[handle] = clients_.size();
    clients_.push_back(std::move(rec));
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket, handle] { onReadyRead(socket, handle); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket, handle] { onDisconnected(socket, handle); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket, handle](QAbstractSocket::SocketError e) { onError(socket, handle, e); });
    // Requests held back while the console did not take its replies go on once it has.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, handle] {
        if (socket->bytesToWrite() <= unsentLimit(handle) / 2 && !inputHeld(socket, handle)) {
            onReadyRead(socket, handle);
        }
    });
}

void ConsoleServer::logRefusal(ConnectionGuard::Refusal why, const QString& peer, int64_t now) {
    if (!guard_.startsBurst(why, now)) {
        return;
    }
    const ConsoleLimits& l = guard_.limits();
    QString text;
    switch (why) {
        case ConnectionGuard::Refusal::AddressShare:
            text = QStringLiteral(
                       "Соединений без входа в систему с одного адреса: %1, это "
                       "предел. Новые соединения с этого адреса закрываются")
                       .arg(l.maxGuestsPerAddress);
            break;
        case ConnectionGuard::Refusal::Full:
            text = QStringLiteral(
                       "Соединений без входа в систему: %1, это предел, и ни одно не "
                       "простаивает %2 с. Новые соединения закрываются")
                       .arg(l.maxGuests)
                       .arg(l.idleMs / 1000.0);
            break;
        case ConnectionGuard::Refusal::GaveWay:
            text = QStringLiteral(
                       "Соединений без входа в систему: %1, это предел. Соединение, "
                       "простаивавшее дольше всех, закрыто, чтобы принять новое")
                       .arg(l.maxGuests);
            break;
        default:
            text = QStringLiteral(
                       "Открыто соединений: %1, это предел. Новые соединения "
                       "закрываются, пока открытые не закроются")
                       .arg(l.maxGuests + l.maxConsoles);
            break;
    }
    WriteLogMsg(kError, QStringLiteral("ServerClientConnect"), peer, text);
}

qsizetype ConsoleServer::maxMessage(const TClientRec& client) const {
    // Before a login only the short requests allowed then are taken.
    return client.Login.isEmpty() ? guard_.limits().maxMessageBeforeLogin : packet::kMaxMessage;
}

qint64 ConsoleServer::unsentLimit(ConnectionHandle handle) const {
    const int index = FindClient(handle);
    return index >= 0 && clients_[index].Login.isEmpty() ? guard_.limits().unreadBeforeLogin
                                                         : kMaxUnsent;
}

bool ConsoleServer::inputHeld(QTcpSocket* socket, ConnectionHandle handle) const {
    return inputHeld_.count(handle) > 0 || rateHeld_.count(handle) > 0 ||
           socket->bytesToWrite() > unsentLimit(handle);
}

void ConsoleServer::onReadyRead(QTcpSocket* socket, ConnectionHandle handle) {
    const int index = FindClient(handle);
    if (index < 0) {
        if (socket->bytesAvailable() > 0) {
            socket->readAll();
            WriteLogMsg(kError, QStringLiteral("ServerClientRead"), QString(), kNoSocket);
        }
        return;
    }
    // While requests wait, their bytes stay with the system, which stops the sender
    // once its buffers are full.
    if (inputHeld(socket, handle)) {
        return;
    }
    const int64_t now = appClock().elapsedMs();
    FrameBuffer& buffer = clients_[index].Buffer;
    // More bytes only once the buffer holds no whole message: it keeps at most one
    // chunk besides the message being received.
    if (socket->bytesAvailable() > 0 &&
        buffer.peek(maxMessage(clients_[index])) == FrameBuffer::Result::Incomplete) {
        // The first bytes of a message start its deadline; later ones do not move it.
        if (buffer.size() == 0) {
            guard_.messageStarted(handle, now);
        }
        // As many bytes as have come, up to a chunk: read(n) makes a block of n bytes
        // whatever it fills, and the buffer would keep it for a message's first bytes.
        buffer.append(socket->read(std::min(socket->bytesAvailable(), kReadChunk)));
    }
    handleNext(socket, handle, now);
    if (!holdUnfinished(handle)) {
        return;
    }
    // One message a turn: the next one, or the next chunk, in a later turn, so that the
    // other connections are served in between.
    const int after = FindClient(handle);
    if (after >= 0 && FindSocket(handle) == socket && !inputHeld(socket, handle)) {
        const TClientRec& client = clients_[after];
        if (client.Buffer.peek(maxMessage(client)) != FrameBuffer::Result::Incomplete ||
            socket->bytesAvailable() > 0) {
            resumeInputLater(handle);
        }
    }
}

void ConsoleServer::handleNext(QTcpSocket* socket, ConnectionHandle handle, int64_t now) {
    const int index = FindClient(handle);
    if (index < 0 || inputHeld(socket, handle)) {
        return;
    }
    TClientRec& client = clients_[index];
    const qsizetype maxLength = maxMessage(client);
    switch (client.Buffer.peek(maxLength)) {
        case FrameBuffer::Result::Incomplete:
            return;
        case FrameBuffer::Result::BadLength:
            // Without a usable Len the next message cannot be found: refuse, then close.
            client.Buffer.clear();
            guard_.hold(handle, 0, 0);
            SendCode(errUnknownRequest, handle);
            dropConnection(handle);
            return;
        case FrameBuffer::Result::Message:
            break;
    }
    // Before a login only a few requests a second are taken.
    if (client.Login.isEmpty() && !guard_.takeBeforeLogin(handle, now)) {
        rateHeld_.insert(handle);  // the sweep lets it go on in a later second
        return;
    }
    QByteArray message;
    client.Buffer.take(message, maxLength);
    dispatch(handle, message);
    // A guest that asks is not idle; it waits for the service while its reply is made.
    guard_.asked(handle, held_.count(handle) > 0, now);
    // What follows in the buffer is the start of the next message.
    guard_.messageStarted(handle, now);
}

bool ConsoleServer::holdUnfinished(ConnectionHandle handle) {
    const int index = FindClient(handle);
    if (index < 0) {
        return false;
    }
    const FrameBuffer& buffer = clients_[index].Buffer;
    // Bytes count as they come; the length the header claims sets the message's time.
    if (guard_.hold(handle, buffer.size(), buffer.nextLength())) {
        return true;
    }
    if (guard_.startsBurst(ConnectionGuard::Refusal::Budget, appClock().elapsedMs())) {
        WriteLogMsg(kError, QStringLiteral("ServerClientRead"), peerAddress(handle),
                    QStringLiteral("Незаконченные сообщения клиентов заняли бы больше %1 МБ: "
                                   "сообщение отклонено, соединение закрыто")
                        .arg(guard_.limits().unfinishedBudget / (1024 * 1024)));
    }
    clients_[index].Buffer.clear();
    guard_.hold(handle, 0, 0);
    SendCode(errUnknownRequest, handle);
    dropConnection(handle);
    return false;
}

void ConsoleServer::holdInputUntilAnswered(ConnectionHandle handle) {
    if (held_.count(handle) > 0) {
        inputHeld_.insert(handle);
    }
}

void ConsoleServer::resumeInputLater(ConnectionHandle handle) {
    // Queued: the caller may be inside a handler or inside this connection's own read.
    // One at a time, so that a connection's turns do not multiply.
    if (!resumeQueued_.insert(handle).second) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, handle] {
            resumeQueued_.erase(handle);
            if (QTcpSocket* socket = FindSocket(handle)) {
                onReadyRead(socket, handle);
            }
        },
        Qt::QueuedConnection);
}

void ConsoleServer::sweep() {
    const int64_t now = appClock().elapsedMs();
    if (std::exchange(acceptPaused_, false)) {
        server_.resumeAccepting();
    }
    // Connections that had their requests of a second before login go on.
    for (const ConnectionHandle handle : std::exchange(rateHeld_, {})) {
        resumeInputLater(handle);
    }
    const std::vector<ConnectionGuard::Expiry> expired = guard_.expired(now);
    for (const ConnectionGuard::Expiry& e : expired) {
        if (guard_.startsBurst(e.why, now)) {
            const ConsoleLimits& l = guard_.limits();
            const QString text =
                e.why == ConnectionGuard::Refusal::LoginTime
                    ? QStringLiteral(
                          "Соединение не вошло в систему за %1 с после подключения "
                          "или после отказа во входе: закрыто")
                          .arg(l.loginMs / 1000.0)
                    : QStringLiteral(
                          "Сообщение не пришло целиком за %1 с и 1 с на каждые %2 "
                          "байт его длины: соединение закрыто")
                          .arg(l.messageMs / 1000.0)
                          .arg(l.messageBytesPerSecond);
            WriteLogMsg(kError, QStringLiteral("ServerClientRead"), peerAddress(e.handle), text);
        }
        closeNow(e.handle);
    }
}

void ConsoleServer::closeNow(ConnectionHandle handle) {
    QTcpSocket* socket = FindSocket(handle);
    if (!socket) {
        guard_.forget(handle);
        return;
    }
    // Nothing it was sent matters any more; abort does not wait for the console to
    // take it.
    socket->abort();
    if (FindSocket(handle) == socket) {
        onDisconnected(socket, handle);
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
    // A message shorter than the body of its request is as malformed as an unknown code:
    // its handler would read the missing fields as zeros (a role without a name).
    if (!entry || message.size() < packet::kHeaderSize + entry->info->bodyBytes) {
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

void ConsoleServer::eraseClient(int index) {
    const TClientRec gone = std::move(clients_[index]);
    clients_.erase(clients_.begin() + index);
    positions_.erase(gone.SocketHandle);
    for (size_t i = static_cast<size_t>(index); i < clients_.size(); ++i) {
        positions_[clients_[i].SocketHandle] = i;
    }
    if (closedHandler_) {
        closedHandler_(gone);
    }
}

void ConsoleServer::loginRefusedAnswered(ConnectionHandle handle) {
    guard_.loginRefused(handle, appClock().elapsedMs());
}

void ConsoleServer::loggedIn(ConnectionHandle handle) {
    guard_.loggedIn(handle);
}

void ConsoleServer::onDisconnected(QTcpSocket* socket, ConnectionHandle handle) {
    const int index = FindClient(handle);
    if (index >= 0) {
        eraseClient(index);
    }
    forget(handle);
    guard_.forget(handle);
    sockets_.remove(handle);
    socket->disconnect(this);
    retire(socket);
}

void ConsoleServer::retire(QTcpSocket* socket) {
    retired_.push_back(socket);
    if (retired_.size() == 1) {
        QMetaObject::invokeMethod(this, &ConsoleServer::freeRetired, Qt::QueuedConnection);
    }
}

void ConsoleServer::freeRetired() {
    for (QTcpSocket* socket : std::exchange(retired_, {})) {
        delete socket;
    }
}

int ConsoleServer::socketObjects() const {
    return static_cast<int>(server_.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size());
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
        eraseClient(index);
    }
    guard_.hold(handle, 0, 0);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Replies still being made for it come first: the close follows the last of them.
    if (held_.count(handle) > 0) {
        closeWhenAnswered_.insert(handle);
        return;
    }
    socket->disconnectFromHost();
}

int ConsoleServer::FindClient(ConnectionHandle handle) const {
    const auto it = positions_.find(handle);
    return it == positions_.end() ? -1 : static_cast<int>(it->second);
}

QTcpSocket* ConsoleServer::FindSocket(ConnectionHandle handle) const {
    return sockets_.value(handle, nullptr);
}

QString ConsoleServer::peerAddress(ConnectionHandle handle) const {
    const QTcpSocket* socket = FindSocket(handle);
    return socket ? peerOf(socket) : QString();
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
        const int64_t now = appClock().elapsedMs();
        guard_.asked(handle, false, now);
        if (closeWhenAnswered_.erase(handle) > 0) {
            if (QTcpSocket* socket = FindSocket(handle)) {
                socket->disconnectFromHost();
            }
            return;
        }
        if (inputHeld_.erase(handle) > 0) {
            // A message that waited behind the reply gets its full time from now on.
            guard_.messageStarted(handle, now);
            resumeInputLater(handle);
        }
    }
}

void ConsoleServer::forget(ConnectionHandle handle) {
    held_.erase(handle);
    inputHeld_.erase(handle);
    rateHeld_.erase(handle);
    resumeQueued_.erase(handle);
    closeWhenAnswered_.erase(handle);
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
