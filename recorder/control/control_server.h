#pragma once
// Serves the velmor-sim tool: a user-only local socket in the service folder on
// which each request line runs one command against the simulated recorder. Runs
// on the owning thread's event loop (the service thread's serving pauses).

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace sim {

class SimulatedRecorder;

class SimControlServer : public QObject {
    Q_OBJECT
public:
    SimControlServer(SimulatedRecorder& recorder, const QString& serviceDir,
                     QObject* parent = nullptr);
    ~SimControlServer() override;

    enum class Listen { Open, Taken, Failed };
    // Opens the socket, replacing a stale socket file; Taken when another service
    // answers on it, Failed when it cannot be opened (with a message).
    Listen listen(QString& error);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    SimulatedRecorder& recorder_;
    QString serviceDir_;
    QLocalServer* server_;
    QHash<QLocalSocket*, QByteArray> buffers_;
};

}  // namespace sim
