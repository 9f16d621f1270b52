/*
 * Runs the service side of a test on a worker thread while the test thread blocks on it.
 * ServerThread and TestService both start a thread that builds its object on that thread's stack
 * and hands a pointer and port back through a promise, so each constructor returns only once the
 * object listens or, for TestService, has failed to start. The pointer stays valid only while that
 * thread runs. call() and stop() reach the object through blocking queued calls on its own thread,
 * and stop() must come before the object's thread ends.
 */
#include "harness/server_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <future>

#include "host/secretary_service.h"
#include "protocol/console_server.h"

namespace harness {

void ensureApplication() {
    if (!QCoreApplication::instance()) {
        // These are static because QCoreApplication keeps references to argc and argv for as long
        // as it lives.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

ServerThread::ServerThread(const Setup& setup) {
    ensureApplication();
    std::promise<std::pair<ConsoleServer*, quint16>> ready;
    auto readyFuture = ready.get_future();
    // `ready` is captured by reference; this holds because the constructor waits on the future
    // below before the promise leaves scope.
    thread_.reset(QThread::create([&ready, setup] {
        ConsoleServer server;
        setup(server);
        server.open(0, nullptr, QHostAddress::LocalHost);
        ready.set_value({&server, static_cast<quint16>(server.port())});
        // The server stays on this thread's stack until the loop ends, so `server_` dangles once
        // the thread has finished.
        QEventLoop loop;  // QThread::quit() ends it
        loop.exec();
    }));
    thread_->start();
    const auto [server, port] = readyFuture.get();
    server_ = server;
    port_ = port;
}

ServerThread::~ServerThread() {
    stop();
}

void ServerThread::call(const std::function<void(ConsoleServer&)>& fn) {
    if (!thread_ || !thread_->isRunning()) {
        return;
    }
    // The blocking connection makes the test thread wait until `fn` has run, which is why `fn` may
    // be captured by reference.
    QMetaObject::invokeMethod(
        server_, [this, &fn] { fn(*server_); }, Qt::BlockingQueuedConnection);
}

void ServerThread::stop() {
    if (!thread_) {
        return;
    }
    if (thread_->isRunning()) {
        QMetaObject::invokeMethod(
            server_,
            [this] {
                // Quitting from inside the queued call ends the event loop, the lambda returns and
                // the server is destroyed before wait() returns.
                server_->notifyStopAndClose();
                QThread::currentThread()->quit();
            },
            Qt::BlockingQueuedConnection);
        thread_->wait();
    }
    thread_.reset();
}

TestService::TestService(const QByteArray& ini, Ini kind) {
    ensureApplication();
    QFile file(dir_.filePath(QStringLiteral("SecretaryVelmor.ini")));
    if (file.open(QIODevice::WriteOnly)) {
        // With AddToBase the test's text follows a base [General] section that selects local
        // tables and a port.
        file.write(kind == Ini::Whole ? ini : "[General]\nMS_SQL=0\nTCP_IP_PORT=21234\n" + ini);
        file.close();
    }
    QDir(dir_.path()).mkdir(QStringLiteral("Local Tables"));

    std::promise<std::pair<SecretaryService*, quint16>> ready;
    auto readyFuture = ready.get_future();
    const QString folder = dir_.path();
    thread_.reset(QThread::create([&ready, folder] {
        SecretaryService service(folder);
        service.listenOnFreePort();
        bool told = false;
        QObject::connect(&service, &SecretaryService::started, [&] {
            told = true;
            // The promise is set only when the service reports it has started.
            ready.set_value({&service, static_cast<quint16>(service.consolePort())});
        });
        service.run();
        if (!told) {
            // When run() returns without a start, a null pointer unblocks the constructor instead
            // of leaving it waiting.
            ready.set_value({nullptr, 0});
        }
    }));
    thread_->start();
    const auto [service, port] = readyFuture.get();
    service_ = service;
    port_ = port;
    // After a failed start the thread has already ended; resetting it makes stop() and call() do
    // nothing, and port_ 0 makes started() false.
    if (!service_) {
        thread_->wait();
        thread_.reset();
    }
}

TestService::~TestService() {
    stop();
}

void TestService::call(const std::function<void(SecretaryService&)>& fn) {
    if (!thread_ || !service_) {
        return;
    }
    QMetaObject::invokeMethod(
        service_, [this, &fn] { fn(*service_); }, Qt::BlockingQueuedConnection);
}

void TestService::stop() {
    if (!thread_) {
        return;
    }
    service_->requestStop();
    thread_->wait();
    thread_.reset();
    service_ = nullptr;
}

}  // namespace harness
