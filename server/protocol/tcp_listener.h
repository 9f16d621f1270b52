#pragma once
// The console port's listening socket. Each accepted connection is put to `admit` with
// its descriptor and its peer's address before any socket object is made for it, so that
// a connection the port refuses is closed there and leaves nothing behind, however many
// come.

#include <QHostAddress>
#include <QTcpServer>
#include <functional>

class TcpListener : public QTcpServer {
public:
    // Takes the descriptor: wraps it in a socket, or closes it. A peer whose address
    // cannot be read (it has gone already) comes as a null address.
    using Admit = std::function<void(qintptr descriptor, const QHostAddress& peer)>;

    explicit TcpListener(Admit admit) : admit_(std::move(admit)) {}

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Admit admit_;
};
