#pragma once
// The console's one connection to the service: one request at a time, its
// reply waited for while the event loop keeps running, and the unasked notices
// handed on only when no request is waiting.
//
// Matching replies to requests: the service answers each request exactly once
// and in order. A notice (-44, -45, -46) that arrives during a wait is held
// and handed on after it; -39 (the service stops) ends the wait as its reply.
// A reply that comes after its request timed out is dropped, so that it is
// never taken as the reply to the next request.
//
// A connection that closes (the service died, or its stream could not be framed)
// is seen at once: every wait ends with -39, the code of a lost link, and with
// no request waiting the loss is handed on as the notice -39.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <cstdint>

#include "clock_wait.h"
#include "receive_stream.h"

class ServerLink : public QObject {
    Q_OBJECT
public:
    explicit ServerLink(QObject* parent = nullptr);
    ~ServerLink() override;

    // Closes any earlier connection and connects; gives up after `limitMs`.
    bool open(const QString& host, uint16_t port, int64_t limitMs);
    void close();
    bool isConnected() const;

    // Sends `request` whole and waits for its reply. After more than `limitMs`
    // without a byte from the service, returns a 277-byte error reply with the
    // code -28; the wait ends then but the link stays busy (replyReady() false)
    // until a whole message arrives. On a connection that is closed, or closes
    // during the wait, it returns -39 at once.
    QByteArray sendAndWait(const QByteArray& request, int64_t limitMs);

    // No request is outstanding: a user action may send one. True again once the
    // connection is closed: nothing is outstanding on it any more.
    bool replyReady() const { return replyReady_; }
    // Reads that brought bytes since the link was made; a wait's limit
    // starts again with each.
    uint64_t readsSeen() const { return readsSeen_; }
    // The last reply taken (or the time-out reply made up by sendAndWait).
    const QByteArray& reply() const { return reply_; }

    // Whether a connection to host and port can be opened (a throw-away socket).
    static bool testConnection(const QString& host, uint16_t port, int64_t limitMs);

signals:
    // Every whole message, before anything else is done with it.
    void messageArrived();
    // An unasked notice (-39 outside a wait, or the connection lost then; -44, -45,
    // -46), delivered from the event loop when no request is waiting.
    void noticeReceived(const QByteArray& notice);

private:
    void onReadyRead();
    // The connection is gone without close(): the waits end, or the loss is noticed.
    void connectionLost();
    // Aborts the socket and forgets what was on its way.
    void dropSocket();
    void take(const QByteArray& message);
    void deliverNotices();
    void scheduleNotices();

    QTcpSocket socket_;
    ReceiveStream frames_;
    ClockWait wait_;
    QByteArray reply_;
    bool replyReady_ = true;
    bool linked_ = false;      // open() made a connection that has not been lost or closed
    uint64_t losses_ = 0;      // connections lost; a wait under which one is lost ends
    bool stopSaid_ = false;    // the service said it stops (-39) on this connection
    int waiting_ = 0;          // nested waits in progress
    bool replyTaken_ = false;  // the innermost wait has its reply
    uint64_t readsSeen_ = 0;   // reads that brought bytes; a wait's limit restarts with each
    int owed_ = 0;             // replies still due to requests that timed out
    QList<QByteArray> notices_;
    bool delivering_ = false;
};
