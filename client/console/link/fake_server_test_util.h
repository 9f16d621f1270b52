#pragma once
// A scripted service for tests: listens on 127.0.0.1, takes one console at a
// time, frames its requests and lets the test answer each one as it likes
// (whole, in pieces, joined with notices, or not at all).

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <vector>

#include "receive_stream.h"

class FakeServer : public QObject {
public:
    // Called for every whole request; write the answer to `peer` (or don't).
    std::function<void(const QByteArray& request, QTcpSocket& peer)> onRequest;
    std::vector<QByteArray> requests;

    FakeServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                peer_ = s;
                frames_.reset();
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    for (const QByteArray& r : frames_.append(s->readAll())) {
                        requests.push_back(r);
                        if (onRequest) {
                            onRequest(r, *s);
                        }
                    }
                });
            }
        });
    }
    uint16_t port() const { return server_.serverPort(); }
    QTcpSocket* peer() { return peer_; }
    void stopListening() { server_.close(); }

private:
    QTcpServer server_;
    QPointer<QTcpSocket> peer_;
    ReceiveStream frames_;
};
