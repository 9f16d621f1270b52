#include "server_link.h"

#include <QTimer>

#include "wire/codes.h"
#include "wire/packet.h"

namespace {

bool isNotice(const QByteArray& m) {
    if (packet::kind(m) != packet::kKindError) {
        return false;
    }
    const int32_t c = packet::code(m);
    return c == ntfChannelError || c == ntfRightsChanged || c == ntfChannelsChanged;
}

bool isServerStopped(const QByteArray& m) {
    return packet::kind(m) == packet::kKindError && packet::code(m) == ntfServerStopped;
}

// Connects `socket` and waits until it is connected, fails or the limit passes.
bool connectSocket(QTcpSocket& socket, ClockWait& wait, const QString& host, uint16_t port,
                   int64_t limitMs) {
    bool done = false;
    bool failed = false;
    QObject ctx;
    QObject::connect(&socket, &QTcpSocket::connected, &ctx, [&] {
        done = true;
        wait.wake();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &ctx, [&](QAbstractSocket::SocketError) {
        failed = true;
        done = true;
        wait.wake();
    });
    socket.connectToHost(host, port);
    const bool inTime = wait.run([&] { return done; }, limitMs);
    const bool ok = inTime && !failed && socket.state() == QAbstractSocket::ConnectedState;
    if (!ok) {
        socket.abort();
    }
    return ok;
}

}  // namespace

ServerLink::ServerLink(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::readyRead, this, &ServerLink::onReadyRead);
    // A closed connection tells by either signal, whichever comes first.
    connect(&socket_, &QTcpSocket::disconnected, this, [this] { connectionLost(); });
    connect(&socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { connectionLost(); });
}

ServerLink::~ServerLink() {
    // The socket goes last and tells of its closing: nothing here may hear it then.
    QObject::disconnect(&socket_, nullptr, this, nullptr);
}

bool ServerLink::open(const QString& host, uint16_t port, int64_t limitMs) {
    close();
    stopSaid_ = false;
    linked_ = connectSocket(socket_, wait_, host, port, limitMs);
    return linked_;
}

void ServerLink::close() {
    linked_ = false;
    dropSocket();
    notices_.clear();  // notices of a closed connection no longer apply
}

void ServerLink::dropSocket() {
    socket_.abort();
    frames_.reset();
    owed_ = 0;
    replyReady_ = true;  // nothing can come on it any more
}

void ServerLink::connectionLost() {
    if (!linked_) {
        return;  // closed here, or already seen
    }
    linked_ = false;
    // What the service sent before it closed still counts: a last reply, its stop notice.
    if (const QByteArray rest = socket_.isOpen() ? socket_.readAll() : QByteArray();
        !rest.isEmpty()) {
        for (const QByteArray& m : frames_.append(rest)) {
            take(m);
        }
    }
    ++losses_;
    dropSocket();
    if (waiting_ > 0) {
        wait_.wake();
        return;
    }
    if (!stopSaid_) {  // the service said it stops: its closing says nothing more
        notices_.append(packet::makeError(ntfServerStopped));
        scheduleNotices();
    }
}

bool ServerLink::isConnected() const {
    return socket_.state() == QAbstractSocket::ConnectedState;
}

QByteArray ServerLink::sendAndWait(const QByteArray& request, int64_t limitMs) {
    if (!linked_) {
        reply_ = packet::makeError(ntfServerStopped);
        return reply_;
    }
    const uint64_t losses = losses_;
    replyReady_ = false;
    ++waiting_;
    const bool outerTaken = replyTaken_;
    replyTaken_ = false;
    // The socket keeps what it cannot send at once and sends the rest from the
    // event loop, so the whole request leaves even when the kernel takes part.
    socket_.write(request);
    socket_.flush();
    // The limit counts from the last bytes received: a long reply that keeps
    // arriving is not cut off by a time-out meant for a silent service.
    for (;;) {
        const uint64_t seen = readsSeen_;
        const auto done = [this, seen, losses] {
            return replyTaken_ || readsSeen_ != seen || losses_ != losses;
        };
        if (!wait_.run(done, limitMs) || replyTaken_ || losses_ != losses) {
            break;
        }
    }
    const bool answered = replyTaken_;
    replyTaken_ = outerTaken;
    --waiting_;

    if (!answered && losses_ != losses) {
        reply_ = packet::makeError(ntfServerStopped);
    } else if (!answered) {
        if (isConnected()) {
            ++owed_;
        }
        reply_ = packet::makeError(errTimeout);
    }
    scheduleNotices();
    return reply_;
}

bool ServerLink::testConnection(const QString& host, uint16_t port, int64_t limitMs) {
    QTcpSocket socket;
    ClockWait wait;
    const bool ok = connectSocket(socket, wait, host, port, limitMs);
    socket.abort();
    return ok;
}

void ServerLink::onReadyRead() {
    const QByteArray bytes = socket_.readAll();
    if (bytes.isEmpty()) {
        return;
    }
    ++readsSeen_;
    wait_.wake();
    for (const QByteArray& m : frames_.append(bytes)) {
        take(m);
    }
    if (frames_.malformed()) {
        // A length that cannot be true: the rest of the stream cannot be framed.
        // The connection is dropped, and lost as if the service had closed it.
        connectionLost();
    }
}

void ServerLink::take(const QByteArray& message) {
    emit messageArrived();
    stopSaid_ = stopSaid_ || isServerStopped(message);
    if (isNotice(message) || (isServerStopped(message) && waiting_ == 0)) {
        if (waiting_ == 0) {
            replyReady_ = true;
        }
        notices_.append(message);
        scheduleNotices();
        return;
    }
    replyReady_ = true;
    if (owed_ > 0 && !isServerStopped(message)) {
        --owed_;  // the late reply of a request that timed out
        return;
    }
    if (waiting_ > 0 && !replyTaken_) {
        reply_ = message;
        replyTaken_ = true;
        wait_.wake();
    }
}

void ServerLink::scheduleNotices() {
    if (!notices_.isEmpty() && waiting_ == 0) {
        QTimer::singleShot(0, this, &ServerLink::deliverNotices);
    }
}

void ServerLink::deliverNotices() {
    if (delivering_ || waiting_ > 0) {
        return;  // the outer delivery or the end of the wait goes on with them
    }
    delivering_ = true;
    while (!notices_.isEmpty() && waiting_ == 0) {
        emit noticeReceived(notices_.takeFirst());
    }
    delivering_ = false;
}
