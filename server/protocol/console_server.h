#pragma once
// The service's console port: a TCP server on the service thread, one TClientRec
// per connection, the receive buffers, the dispatch of whole requests by the
// request table, and the routines every handler answers through.

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/client_rec.h"
#include "protocol/connection_guard.h"
#include "protocol/request_table.h"
#include "protocol/tcp_listener.h"

class ClockTimer;
class QTcpSocket;

class ConsoleServer : public QObject {
    Q_OBJECT
public:
    explicit ConsoleServer(QObject* parent = nullptr);
    ~ConsoleServer() override;

    RequestTable& table() { return table_; }

    // Called before every request; false means the database could not be made
    // ready and the request is answered as an unknown one (-40).
    void setDatabaseCheck(std::function<bool()> check) { databaseCheck_ = std::move(check); }

    // Opens the port; port 0 picks a free one (see port()). False, with the
    // reason in `error`, when the port cannot be opened.
    bool open(int port, QString* error = nullptr, const QHostAddress& address = QHostAddress::Any);
    bool isOpen() const { return server_.isListening(); }
    int port() const { return server_.serverPort(); }

    // What each connection and all of them together may hold (connection_guard.h).
    void setLimits(const ConsoleLimits& limits) { guard_.setLimits(limits); }
    // Bytes of unfinished messages held now, over all connections.
    qsizetype heldBytes() const { return guard_.held(); }

    // Sends notice -39 to every live connection, then closes them and the port.
    void notifyStopAndClose();

    // Connections in the order they were accepted.
    std::vector<TClientRec>& clients() { return clients_; }
    const std::vector<TClientRec>& clients() const { return clients_; }

    // Index in clients() of the connection with this handle, or -1.
    int FindClient(ConnectionHandle handle) const;
    // The live connection with this handle, or nullptr.
    QTcpSocket* FindSocket(ConnectionHandle handle) const;
    // The address the connection comes from (IPv4 in its own form), or empty.
    QString peerAddress(ConnectionHandle handle) const;
    // Sends a fixed message: the first 277 bytes of `message` (zero-padded), Len
    // set to 277. Nothing is sent for handle 0 or a connection that has gone.
    void SendMsg(QByteArray message, ConnectionHandle handle);
    // Sends an error reply or notice: 277 bytes, Kind 0, `code`, all else zero.
    void SendCode(int32_t code, ConnectionHandle handle);
    // Sends a list, blob or counted reply whole: all of its Len bytes.
    void SendWhole(const QByteArray& message, ConnectionHandle handle);

    // Sends notice `code` to every connection holding `right`.
    void notifyRightHolders(int right, int32_t code);

    // Opens a place in the connection's output for a reply sent later; what is sent
    // to the connection meanwhile waits behind it (see deferred_reply.h).
    DeferredReply defer(ConnectionHandle handle);
    // Takes no further request of the connection until its deferred replies are sent
    // (a login: what follows it must find the login done).
    void holdInputUntilAnswered(ConnectionHandle handle);

    // The connection has logged in (its record holds the login and rights): it takes a
    // console's place.
    void loggedIn(ConnectionHandle handle);
    // A refused login of the connection has been answered: its time to log in starts again.
    void loginRefusedAnswered(ConnectionHandle handle);
    // Called with a connection's record when the connection goes, once the record is gone.
    void setClosedHandler(std::function<void(const TClientRec&)> handler) {
        closedHandler_ = std::move(handler);
    }

    // Tests: the next connection's handle comes after `count` more that were never made.
    void skipHandles(ConnectionHandle count) { lastHandle_ += count; }
    // Tests: socket objects that exist now, of live connections and of closed ones not
    // yet freed.
    int socketObjects() const;

private:
    // Raises the limit of open descriptors to what the places need; where the system does
    // not allow that, fewer places.
    void fitPlacesToDescriptors();
    // A connection the listener accepted: admitted (a socket is made for it), or closed.
    void onIncoming(qintptr descriptor, const QHostAddress& peer);
    void logRefusal(ConnectionGuard::Refusal why, const QString& peer, int64_t now);
    void onReadyRead(QTcpSocket* socket, ConnectionHandle handle);
    // Whether the connection's requests wait: its login is being checked, the console
    // does not take its replies, or it has had its requests of this second before login.
    bool inputHeld(QTcpSocket* socket, ConnectionHandle handle) const;
    // Reply bytes the connection may leave unread before its requests wait.
    qint64 unsentLimit(ConnectionHandle handle) const;
    // The longest message the connection may send now.
    qsizetype maxMessage(const TClientRec& client) const;
    void resumeInputLater(ConnectionHandle handle);
    // The unfinished message of the connection against the budget; false when it
    // was refused and the connection closed.
    bool holdUnfinished(ConnectionHandle handle);
    // Closes, and logs once per burst, what the guard finds past its deadline.
    void sweep();
    // Takes the next whole message of the connection and handles it, when there is one to
    // take now (not incomplete, not held, the connection still there).
    void handleNext(QTcpSocket* socket, ConnectionHandle handle, int64_t now);
    // Removes the connection's record, then tells the closed handler.
    void eraseClient(int index);
    void closeNow(ConnectionHandle handle);
    void onDisconnected(QTcpSocket* socket, ConnectionHandle handle);
    // Frees the socket of a connection that has gone as soon as its own signal has
    // returned, by a queued call (deleteLater waits for the loop level it was called at).
    void retire(QTcpSocket* socket);
    void freeRetired();
    void onError(QTcpSocket* socket, ConnectionHandle handle, QAbstractSocket::SocketError error);

    void dispatch(ConnectionHandle handle, const QByteArray& message);
    void send(const QByteArray& bytes, ConnectionHandle handle);
    void write(const QByteArray& bytes, ConnectionHandle handle);
    void dropConnection(ConnectionHandle handle);
    void forget(ConnectionHandle handle);

    friend class DeferredReply;
    // Fills the place `slot` and sends what has come due, in order.
    void complete(ConnectionHandle handle, uint64_t slot, const QByteArray& bytes);

    TcpListener server_;
    RequestTable table_;
    std::function<bool()> databaseCheck_;
    std::vector<TClientRec> clients_;
    // Where each connection's record is in clients_: found at once among thousands.
    std::unordered_map<ConnectionHandle, size_t> positions_;
    QHash<ConnectionHandle, QTcpSocket*> sockets_;
    ConnectionHandle lastHandle_ = 0;

    // The request being handled: whether it has been answered yet.
    ConnectionHandle current_ = 0;
    bool currentAnswered_ = false;

    // Output held behind a deferred reply, per connection, in the order it was sent;
    // a connection without a deferred reply has no entry. slot 0: ready bytes.
    struct Held {
        uint64_t slot = 0;
        bool ready = false;
        QByteArray bytes;
    };
    std::unordered_map<ConnectionHandle, std::deque<Held>> held_;
    uint64_t lastSlot_ = 0;

    ConnectionGuard guard_;
    std::unique_ptr<ClockTimer> sweepTimer_;
    // Connections whose requests wait for their deferred replies.
    std::unordered_set<ConnectionHandle> inputHeld_;
    // Connections that have had their requests of this second before login.
    std::unordered_set<ConnectionHandle> rateHeld_;
    // Connections whose next turn is queued.
    std::unordered_set<ConnectionHandle> resumeQueued_;
    // Connections to be closed once their deferred replies are sent.
    std::unordered_set<ConnectionHandle> closeWhenAnswered_;
    // Sockets of connections that have gone, freed by the next turn.
    std::vector<QTcpSocket*> retired_;
    // The listener stopped taking connections after a failed accept.
    bool acceptPaused_ = false;
    std::function<void(const TClientRec&)> closedHandler_;
};
