#pragma once
// Service sides for tests, each on a thread of its own so that blocking test
// consoles (WireClient) can talk to it from the test's thread:
//   ServerThread: a bare console port with the handlers a test registers;
//   TestService: the whole service in a temporary service folder.

#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

class ConsoleServer;
class SecretaryService;

namespace harness {

// Creates the application object that sockets and event loops need, once.
void ensureApplication();

class ServerThread {
public:
    using Setup = std::function<void(ConsoleServer&)>;

    // Starts the thread, creates the port there, runs `setup` on it (register
    // handlers, hooks) and opens it on a free loopback port.
    explicit ServerThread(const Setup& setup);
    ~ServerThread();

    quint16 port() const { return port_; }
    // Runs `fn` on the server's thread and waits for it.
    void call(const std::function<void(ConsoleServer&)>& fn);
    // Sends -39 to every console and closes the port, as the service does at stop.
    void stop();

private:
    std::unique_ptr<QThread> thread_;
    ConsoleServer* server_ = nullptr;
    quint16 port_ = 0;
};

class TestService {
public:
    // How the settings text a test gives is used: added to the base settings (local
    // tables), or as the whole settings file. The service listens on a free port whatever
    // the settings say.
    enum class Ini { AddToBase, Whole };

    // Prepares a service folder (settings and "Local Tables") and starts the service in it.
    explicit TestService(const QByteArray& ini = QByteArray(), Ini kind = Ini::AddToBase);
    ~TestService();

    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString dir() const { return dir_.path(); }
    // Runs `fn` on the service thread and waits for it.
    void call(const std::function<void(SecretaryService&)>& fn);
    // Asks the service to stop and waits until its stop sequence has run.
    void stop();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QThread> thread_;
    SecretaryService* service_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace harness
