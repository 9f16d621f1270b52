// The console port under attack: real TCP on loopback against the built secretaryd, one
// fresh service process (local tables, a free port) for every case, so that nothing one
// attack leaves behind touches the next. The attackers and the consoles run in this process
// on loopback addresses of their own (127.0.x.y); every figure is wall time.
//
//   build/bin/hardening_bench [--runs N] [--seconds S] [case...]
//
// Cases (all by default, three runs each; a summary of min / median over the runs at the
// end, with the machine's load before and after):
//   at-once      16 consoles of one address log in at the same moment, five times a run
//   crawlers     a console logs in again and again (from 127.0.0.1 and 127.0.0.2) while
//                crawlers send a byte of a login every 20 s and connect again at once when
//                closed: 300 from the console's own address; 1 and 4 from each of 64 and
//                of 300 addresses
//   guessers     8 and 200 connections of the console's address send wrong passwords, each
//                the next as soon as its answer comes, on their own connections; the console
//                logs in 3 s later, then once a second
//   reconnecting one guesser of the console's address opens a new connection for every guess
//   spray        300 addresses each send one wrong password, 100 connections a second; a
//                console tries every 5 s
//   pipeline     64 addresses pipeline request 6 before login beside a logged-in console;
//                then 64 connections pipeline request 52 without reading the replies
//   unfinished   four headers claiming 64 MiB beside another console's 100 KB message; 48
//                connections each send 62 MiB of a 63 MiB message
//   timing       how long an unknown login and a known one with a wrong password take
//   flood        request 52 of a logged-in console while 200 connections guess from one
//                address and from 200
//
// Goals: every console of at-once in; the consoles' logins within 2 s every try; none failed.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/messages.h"
#include "harness/wire_client.h"
#include "wire/packet.h"

using namespace harness;
using Steady = std::chrono::steady_clock;

namespace {

double msSince(Steady::time_point t) {
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + i, v.end());
    return v[i];
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2)
                                       : QStringLiteral("?");
}

// The n-th loopback address of a set of attackers: 127.0.0.2 up, then 127.0.1.x.
QString attackerAddress(int n) {
    return n < 250
               ? QStringLiteral("127.0.0.%1").arg(2 + n)
               : QStringLiteral("127.0.%1.%2").arg(1 + (n - 250) / 250).arg(2 + (n - 250) % 250);
}

const QByteArray& rightLogin() {
    static const QByteArray m = msg::login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
    return m;
}
const QByteArray& wrongLogin() {
    static const QByteArray m = msg::login(QStringLiteral("TULPO"), QStringLiteral("wrong"));
    return m;
}

// secretaryd in a folder of its own on a free port, stopped with SIGTERM.
class Secretaryd {
public:
    bool start() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (startOnce()) {
                return true;
            }
            std::fprintf(stderr, "secretaryd did not start on port %d; trying another\n", port_);
        }
        return false;
    }
    ~Secretaryd() {
        if (process_.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(20000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    quint16 port() const { return port_; }
    QString log() const {
        QFile f(dir_.filePath(QStringLiteral("service.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Resident memory of the service, in MiB.
    double residentMiB() const {
        QFile f(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!f.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            }
        }
        return 0;
    }

private:
    // A port below the system's range for outgoing connections, so that none of the
    // attackers' own connections (thousands, some still closing) can be holding it.
    bool startOnce() {
        for (int tries = 0; tries < 100; ++tries) {
            QTcpServer probe;
            const auto candidate =
                static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
            if (probe.listen(QHostAddress::Any, candidate)) {
                port_ = candidate;
                break;
            }
        }
        QFile ini(dir_.filePath(QStringLiteral("SecretaryVelmor.ini")));
        if (port_ == 0 || !ini.open(QIODevice::WriteOnly)) {
            return false;
        }
        ini.write(QStringLiteral("[General]\nMS_SQL=0\nTCP_IP_PORT=%1\n").arg(port_).toLatin1());
        ini.close();
        QFile::remove(dir_.filePath(QStringLiteral("service.log")));
        QDir(dir_.path()).mkdir(QStringLiteral("Local Tables"));
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/secretaryd"));
        process_.setArguments({QStringLiteral("--dir"), dir_.path()});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && process_.state() == QProcess::Running) {
            if (log().contains(QStringLiteral("TCP/IP порт открыт"))) {
                return true;
            }
            QThread::msleep(20);
        }
        if (process_.state() == QProcess::Running) {
            process_.kill();
        }
        process_.waitForFinished(5000);
        return false;
    }

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// Attackers on threads of their own, each thread with its event loop, until stopped.
class Attack {
public:
    using Body = std::function<void(int thread, QEventLoop& loop)>;
    Attack(int threads, Body body) {
        for (int t = 0; t < threads; ++t) {
            threads_.emplace_back(QThread::create([this, body, t] {
                QEventLoop loop;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    if (stop_.load()) {
                        loop.quit();
                    }
                });
                poll.start(50);
                body(t, loop);
            }));
            threads_.back()->start();
        }
    }
    ~Attack() { stop(); }
    void stop() {
        stop_ = true;
        for (auto& t : threads_) {
            t->wait();
        }
        threads_.clear();
    }
    bool stopping() const { return stop_.load(); }
    std::atomic<int> count{0};  // what the attackers count: reconnects, answers

private:
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<QThread>> threads_;
};

// A console connects from `from` and logs in with the right password within its 10 s wait.
struct Login {
    bool ok = false;
    double ms = 0;
    double connectMs = 0;
};
Login consoleLogin(quint16 port, const QString& from) {
    const auto start = Steady::now();
    WireClient console(10000);
    Login l;
    const bool connected = console.connectTo(port, QStringLiteral("127.0.0.1"), from);
    l.connectMs = msSince(start);
    const QByteArray r =
        connected ? console.login(QStringLiteral("TULPO"), QStringLiteral("tulpo")) : QByteArray();
    l.ok = reply::isSuccess(r, rqAuthorize);
    if (!l.ok && qEnvironmentVariableIsSet("HARDENING_BENCH_LOG")) {
        std::printf("login from %s failed: %s, %s\n", qPrintable(from),
                    connected ? "connected" : "not connected", qPrintable(reply::describe(r)));
    }
    l.ms = msSince(start);
    console.socket().abort();
    return l;
}

// One run's figures of a case: name -> value.
using Figures = std::map<std::string, double>;

struct Logins {
    std::vector<double> ms;
    std::vector<double> connectMs;
    int failed = 0;
    void add(const Login& l) {
        ms.push_back(l.ms);
        connectMs.push_back(l.connectMs);
        failed += l.ok ? 0 : 1;
    }
    void into(Figures& f, const std::string& prefix) const {
        f[prefix + "logins"] = double(ms.size());
        f[prefix + "connect p50 ms"] = percentile(connectMs, 0.5);
        f[prefix + "failed"] = failed;
        f[prefix + "p50 ms"] = percentile(ms, 0.5);
        f[prefix + "p99 ms"] = percentile(ms, 0.99);
        f[prefix + "max ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    }
};

// Logins of a console, one after the other with `pauseMs` between, for `seconds`.
Logins loginsFor(quint16 port, int seconds, int pauseMs, const std::vector<QString>& from) {
    Logins out;
    const auto end = Steady::now() + std::chrono::seconds(seconds);
    for (size_t i = 0; Steady::now() < end; ++i) {
        out.add(consoleLogin(port, from[i % from.size()]));
        QThread::msleep(pauseMs);
    }
    return out;
}

// --- at-once ---------------------------------------------------------------------------

Figures atOnce(int) {
    Secretaryd service;
    Figures f;
    if (!service.start()) {
        return f;
    }
    constexpr int kConsoles = 16;
    constexpr int kTries = 5;
    int allIn = 0;
    Logins all;
    for (int t = 0; t < kTries; ++t) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<Login> results(kConsoles);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kConsoles; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                ++ready;
                while (!go.load()) {
                }
                results[i] = consoleLogin(service.port(), QStringLiteral("127.0.0.1"));
            }));
            threads.back()->start();
        }
        while (ready.load() < kConsoles) {
            QThread::yieldCurrentThread();
        }
        go = true;
        for (auto& th : threads) {
            th->wait();
        }
        int in = 0;
        for (const Login& l : results) {
            all.add(l);
            in += l.ok ? 1 : 0;
        }
        allIn += in == kConsoles ? 1 : 0;
        if (in < kConsoles && qEnvironmentVariableIsSet("HARDENING_BENCH_LOG")) {
            std::printf("%s\n", qPrintable(service.log()));
        }
        QThread::msleep(200);
    }
    f["tries all in (of 5)"] = allIn;
    all.into(f, "");
    return f;
}

// --- crawlers --------------------------------------------------------------------------

// Crawlers of one thread: each connects from its address, sends one byte of a login every
// 20 s and connects again at once when the service closes it (or refuses it).
void crawl(quint16 port, const std::vector<QString>& from, Attack& attack, QEventLoop& loop) {
    struct Crawler {
        std::unique_ptr<QTcpSocket> socket;
        QString from;
        int sent = 0;
    };
    std::vector<Crawler> crawlers(from.size());
    std::function<void(Crawler&)> open = [&](Crawler& c) {
        c.socket = std::make_unique<QTcpSocket>();
        c.sent = 0;
        c.socket->bind(QHostAddress(c.from));
        QTcpSocket* raw = c.socket.get();
        const auto again = [&, raw, &c = c] {
            if (c.socket.get() != raw || attack.stopping()) {
                return;
            }
            ++attack.count;
            c.socket.release()->deleteLater();
            raw->disconnect();
            QMetaObject::invokeMethod(
                &loop, [&] { open(c); }, Qt::QueuedConnection);
        };
        QObject::connect(raw, &QTcpSocket::disconnected, again);
        QObject::connect(raw, &QTcpSocket::errorOccurred, again);
        raw->connectToHost(QStringLiteral("127.0.0.1"), port);
    };
    for (size_t i = 0; i < from.size(); ++i) {
        crawlers[i].from = from[i];
        open(crawlers[i]);
    }
    QTimer drip;  // one byte a crawler every 20 s, spread over the 20 s
    size_t next = 0;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        Crawler& c = crawlers[next++ % crawlers.size()];
        if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState) {
            c.socket->write(rightLogin().mid(c.sent++ % rightLogin().size(), 1));
        }
    });
    drip.start(std::max<int>(1, 20000 / int(crawlers.size())));
    loop.exec();
    for (Crawler& c : crawlers) {
        if (c.socket) {
            c.socket->disconnect();
            c.socket->abort();
        }
    }
}

Figures crawlers(int seconds) {
    struct Set {
        const char* name;
        int addresses;  // 0: the console's own address
        int each;
    };
    const Set sets[] = {{"300 of the console's address", 0, 300},
                        {"64 addresses x 1", 64, 1},
                        {"64 addresses x 4", 64, 4},
                        {"300 addresses x 1", 300, 1},
                        {"300 addresses x 4", 300, 4}};
    Figures f;
    for (const Set& set : sets) {
        Secretaryd service;
        if (!service.start()) {
            continue;
        }
        constexpr int kThreads = 3;
        std::vector<std::vector<QString>> from(kThreads);
        const int count = set.addresses == 0 ? set.each : set.addresses * set.each;
        for (int i = 0; i < count; ++i) {
            from[i % kThreads].push_back(set.addresses == 0 ? QStringLiteral("127.0.0.1")
                                                            : attackerAddress(i % set.addresses));
        }
        Attack attack(kThreads, [&](int t, QEventLoop& loop) {
            crawl(service.port(), from[t], attack, loop);
        });
        QThread::msleep(3000);  // the crawlers hold what they can
        // 127.0.0.1 is the crawlers' own address in the first set, 127.0.0.2 in the others.
        const Logins l = loginsFor(service.port(), seconds, 100,
                                   {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")});
        attack.stop();
        const std::string p = std::string(set.name) + ": ";
        l.into(f, p);
        f[p + "crawlers closed"] = attack.count.load();
    }
    return f;
}

// --- guessers --------------------------------------------------------------------------

// Guessers of one thread, each keeping one connection and one wrong login in flight; a
// guesser whose connection the service closes is gone (unless `reconnect`, then it opens a
// new connection for its next guess).
void guess(quint16 port, const std::vector<QString>& from, bool reconnect, Attack& attack,
           QEventLoop& loop) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets(from.size());
    std::function<void(size_t)> open = [&](size_t i) {
        sockets[i] = std::make_unique<QTcpSocket>();
        QTcpSocket* raw = sockets[i].get();
        raw->bind(QHostAddress(from[i]));
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(raw, &QTcpSocket::connected, [raw] { raw->write(wrongLogin()); });
        QObject::connect(raw, &QTcpSocket::readyRead, [&, raw, pending, i] {
            *pending += raw->readAll();
            while (pending->size() >= packet::kFixedSize) {
                pending->remove(0, packet::kFixedSize);
                ++attack.count;
                if (reconnect) {
                    raw->disconnect();
                    raw->abort();
                    sockets[i].release()->deleteLater();
                    QMetaObject::invokeMethod(
                        &loop, [&, i] { open(i); }, Qt::QueuedConnection);
                    return;
                }
                raw->write(wrongLogin());
            }
        });
        if (reconnect) {
            const auto again = [&, raw, i] {
                if (sockets[i].get() == raw && !attack.stopping()) {
                    raw->disconnect();
                    sockets[i].release()->deleteLater();
                    QMetaObject::invokeMethod(
                        &loop, [&, i] { open(i); }, Qt::QueuedConnection);
                }
            };
            QObject::connect(raw, &QTcpSocket::disconnected, again);
            QObject::connect(raw, &QTcpSocket::errorOccurred, again);
        }
        raw->connectToHost(QStringLiteral("127.0.0.1"), port);
    };
    for (size_t i = 0; i < from.size(); ++i) {
        open(i);
    }
    loop.exec();
    for (auto& s : sockets) {
        if (s) {
            s->disconnect();
            s->abort();
        }
    }
}

Figures guessers(int seconds) {
    Figures f;
    for (const int count : {8, 200}) {
        Secretaryd service;
        if (!service.start()) {
            continue;
        }
        constexpr int kThreads = 4;
        std::vector<std::vector<QString>> from(kThreads);
        for (int i = 0; i < count; ++i) {
            from[i % kThreads].push_back(QStringLiteral("127.0.0.1"));
        }
        Attack attack(kThreads, [&](int t, QEventLoop& loop) {
            guess(service.port(), from[t], false, attack, loop);
        });
        QThread::msleep(3000);
        const std::string p = std::to_string(count) + " guessers: ";
        const Login first = consoleLogin(service.port(), QStringLiteral("127.0.0.1"));
        f[p + "first login ms"] = first.ms;
        Logins l = loginsFor(service.port(), std::max(seconds, 20), 1000, {"127.0.0.1"});
        l.add(first);
        attack.stop();
        l.into(f, p);
        f[p + "wrong passwords answered"] = attack.count.load();
    }
    return f;
}

Figures reconnecting(int seconds) {
    Secretaryd service;
    Figures f;
    if (!service.start()) {
        return f;
    }
    Attack attack(1, [&](int, QEventLoop& loop) {
        guess(service.port(), {QStringLiteral("127.0.0.1")}, true, attack, loop);
    });
    QThread::msleep(3000);
    const auto start = Steady::now();
    const int before = attack.count.load();
    const Logins l = loginsFor(service.port(), std::max(seconds, 30), 1000, {"127.0.0.1"});
    const double minutes = msSince(start) / 60000;
    const int guesses = attack.count.load() - before;
    attack.stop();
    l.into(f, "");
    f["guesses answered a minute"] = guesses / minutes;
    return f;
}

// --- spray -----------------------------------------------------------------------------

Figures spray(int seconds) {
    Secretaryd service;
    Figures f;
    if (!service.start()) {
        return f;
    }
    // 300 addresses take turns; every 10 ms one of them connects and sends a wrong password,
    // then waits for its answer (or the close) on that connection.
    Attack attack(1, [&](int, QEventLoop& loop) {
        int next = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            auto* s = new QTcpSocket(&loop);
            s->bind(QHostAddress(attackerAddress(next++ % 300)));
            QObject::connect(s, &QTcpSocket::connected, [s] { s->write(wrongLogin()); });
            QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
                ++attack.count;
                s->abort();
                s->deleteLater();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            s->connectToHost(QStringLiteral("127.0.0.1"), service.port());
        });
        tick.start(10);
        loop.exec();
    });
    // A console tries every 5 s, as a user would after a failed login, for three times
    // `seconds`; the first try comes 1 s into the spray.
    QThread::msleep(1000);
    const auto start = Steady::now();
    double firstIn = -1;
    Logins l;
    while (msSince(start) < 3000.0 * seconds) {
        const Login one = consoleLogin(service.port(), QStringLiteral("127.0.0.1"));
        l.add(one);
        if (one.ok && firstIn < 0) {
            firstIn = msSince(start) + 1000;
        }
        QThread::msleep(5000);
    }
    attack.stop();
    l.into(f, "during: ");
    f["during: first in after ms"] = firstIn;
    // After the spray: how long until a console's login is answered within 1 s again.
    const auto stopped = Steady::now();
    double recovered = 0;
    for (int i = 0; i < 120; ++i) {
        const Login after = consoleLogin(service.port(), QStringLiteral("127.0.0.1"));
        if (after.ok && after.ms < 1000) {
            recovered = msSince(stopped) - after.ms;
            break;
        }
    }
    f["recovered after ms"] = recovered;
    if (qEnvironmentVariableIsSet("HARDENING_BENCH_LOG")) {
        std::printf("%s\n", qPrintable(service.log()));
    }
    f["wrong passwords answered"] = attack.count.load();
    return f;
}

// --- pipeline --------------------------------------------------------------------------

Figures pipeline(int seconds) {
    Figures f;
    {
        Secretaryd service;
        if (!service.start()) {
            return f;
        }
        WireClient console;
        console.connectTo(service.port());
        console.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        // 64 addresses, 4 connections each, keep 64 KiB of request 6 in flight and read what
        // comes back.
        constexpr int kThreads = 4;
        Attack attack(kThreads, [&](int t, QEventLoop& loop) {
            QByteArray burst;
            const QByteArray six = msg::request(rqCheckVcMailNo);
            while (burst.size() < 64 * 1024) {
                burst += six;
            }
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = t; i < 256; i += kThreads) {
                auto s = std::make_unique<QTcpSocket>();
                s->bind(QHostAddress(attackerAddress(i % 64)));
                QTcpSocket* raw = s.get();
                QObject::connect(raw, &QTcpSocket::connected, [raw, burst] { raw->write(burst); });
                QObject::connect(raw, &QTcpSocket::readyRead, [&, raw, burst] {
                    attack.count += int(raw->readAll().size() / packet::kFixedSize);
                    if (raw->bytesToWrite() < burst.size()) {
                        raw->write(burst);
                    }
                });
                raw->connectToHost(QStringLiteral("127.0.0.1"), service.port());
                sockets.push_back(std::move(s));
            }
            loop.exec();
        });
        QThread::msleep(1000);
        std::vector<double> ms;
        const auto end = Steady::now() + std::chrono::seconds(seconds);
        while (Steady::now() < end) {
            const auto sent = Steady::now();
            console.request(msg::request(rqSendServerVer));
            ms.push_back(msSince(sent));
        }
        attack.stop();
        f["request 6: console's 52 p50 ms"] = percentile(ms, 0.5);
        f["request 6: console's 52 p99 ms"] = percentile(ms, 0.99);
        f["request 6: answered"] = attack.count.load();
    }
    {
        Secretaryd service;
        if (!service.start()) {
            return f;
        }
        const double before = service.residentMiB();
        // 64 connections write request 52 as fast as the service takes it and read nothing.
        Attack attack(4, [&](int t, QEventLoop& loop) {
            QByteArray burst;
            while (burst.size() < 64 * 1024) {
                burst += msg::request(rqSendServerVer);
            }
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = t; i < 64; i += 4) {
                auto s = std::make_unique<QTcpSocket>();
                s->bind(QHostAddress(attackerAddress(i)));
                s->setReadBufferSize(1);  // reads nothing: the replies stay with the service
                QTcpSocket* raw = s.get();
                QObject::connect(raw, &QTcpSocket::connected, [raw, burst] { raw->write(burst); });
                QObject::connect(raw, &QTcpSocket::bytesWritten, [raw, burst] {
                    if (raw->bytesToWrite() < burst.size()) {
                        raw->write(burst);
                    }
                });
                raw->connectToHost(QStringLiteral("127.0.0.1"), service.port());
                sockets.push_back(std::move(s));
            }
            loop.exec();
        });
        double peak = before;
        const auto end = Steady::now() + std::chrono::seconds(seconds);
        while (Steady::now() < end) {
            peak = std::max(peak, service.residentMiB());
            QThread::msleep(100);
        }
        attack.stop();
        f["request 52 unread: growth MiB"] = peak - before;
    }
    return f;
}

// --- unfinished ------------------------------------------------------------------------

Figures unfinished(int) {
    Figures f;
    {
        Secretaryd service;
        if (!service.start()) {
            return f;
        }
        // Four headers of a logged-in console claim 64 MiB each; another console then sends
        // a 100 KB message.
        std::vector<std::unique_ptr<WireClient>> claims;
        for (int i = 0; i < 4; ++i) {
            claims.push_back(std::make_unique<WireClient>());
            claims.back()->connectTo(service.port());
            claims.back()->login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
            QByteArray header = msg::request(rqSendServerVer).left(13);
            wire::putI32(header, packet::kOffLen, 64 * 1024 * 1024);
            claims.back()->send(header);
        }
        QThread::msleep(200);
        WireClient other;
        other.connectTo(service.port());
        other.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        const QByteArray r = other.request(msg::request(rqSendServerVer, 100000));
        f["100 KB message beside four 64 MiB claims taken"] =
            reply::isSuccess(r, rqSendServerVer) ? 1 : 0;
    }
    {
        Secretaryd service;
        if (!service.start()) {
            return f;
        }
        const double before = service.residentMiB();
        constexpr qsizetype kClaim = 63 * 1024 * 1024;
        constexpr qsizetype kSend = 62 * 1024 * 1024;
        constexpr qsizetype kChunk = 256 * 1024;
        std::atomic<int> refused{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([&] {
                std::vector<std::unique_ptr<WireClient>> cs;
                std::vector<qsizetype> sent;
                QByteArray header = msg::request(rqSendServerVer);
                wire::putI32(header, packet::kOffLen, int32_t(kClaim));
                const QByteArray filler(kChunk, 'x');
                for (int i = 0; i < 12; ++i) {
                    cs.push_back(std::make_unique<WireClient>());
                    cs.back()->connectTo(service.port());
                    cs.back()->login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
                    cs.back()->socket().write(header);
                    sent.push_back(header.size());
                }
                for (bool busy = true; busy;) {
                    busy = false;
                    for (size_t i = 0; i < cs.size(); ++i) {
                        QTcpSocket& s = cs[i]->socket();
                        if (sent[i] >= kSend || s.state() != QAbstractSocket::ConnectedState) {
                            continue;
                        }
                        busy = true;
                        if (s.bytesToWrite() < 4 * kChunk) {
                            s.write(filler);
                            sent[i] += kChunk;
                        }
                        s.waitForBytesWritten(10);
                        if (s.bytesAvailable() > 0 ||
                            s.state() != QAbstractSocket::ConnectedState) {
                            ++refused;  // -40 and closed
                            s.abort();
                        }
                    }
                }
            }));
            threads.back()->start();
        }
        double peak = before;
        while (
            std::any_of(threads.begin(), threads.end(), [](auto& t) { return !t->isFinished(); })) {
            peak = std::max(peak, service.residentMiB());
            QThread::msleep(20);
        }
        f["48 x 62 MiB: growth MiB"] = peak - before;
        f["48 x 62 MiB: refused"] = refused.load();
    }
    return f;
}

// --- timing ----------------------------------------------------------------------------

Figures timing(int) {
    Secretaryd service;
    Figures f;
    if (!service.start()) {
        return f;
    }
    // Each from an address of its own: no delay of earlier refusals.
    std::vector<double> unknown;
    std::vector<double> known;
    for (int i = 0; i < 40; ++i) {
        WireClient c;
        c.connectTo(service.port(), QStringLiteral("127.0.0.1"), attackerAddress(i));
        const bool isKnown = i % 2 == 1;
        const auto sent = Steady::now();
        c.login(isKnown ? QStringLiteral("TULPO") : QStringLiteral("NOBODY%1").arg(i),
                QStringLiteral("wrong"));
        (isKnown ? known : unknown).push_back(msSince(sent));
    }
    f["unknown login refused, p50 ms"] = percentile(unknown, 0.5);
    f["known login refused, p50 ms"] = percentile(known, 0.5);
    return f;
}

// --- flood -----------------------------------------------------------------------------

Figures flood(int seconds) {
    Figures f;
    for (const bool manyAddresses : {false, true}) {
        Secretaryd service;
        if (!service.start()) {
            continue;
        }
        WireClient console;
        console.connectTo(service.port());
        console.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        constexpr int kThreads = 4;
        std::vector<std::vector<QString>> from(kThreads);
        for (int i = 0; i < 200; ++i) {
            from[i % kThreads].push_back(manyAddresses ? attackerAddress(i)
                                                       : QStringLiteral("127.0.0.2"));
        }
        Attack attack(kThreads, [&](int t, QEventLoop& loop) {
            guess(service.port(), from[t], false, attack, loop);
        });
        QThread::msleep(500);
        std::vector<double> ms;
        const auto end = Steady::now() + std::chrono::seconds(seconds);
        while (Steady::now() < end) {
            const auto sent = Steady::now();
            console.request(msg::request(rqSendServerVer));
            ms.push_back(msSince(sent));
        }
        attack.stop();
        const std::string p = manyAddresses ? "200 addresses: " : "one address: ";
        f[p + "52 p50 ms"] = percentile(ms, 0.5);
        f[p + "52 p99 ms"] = percentile(ms, 0.99);
        f[p + "wrong passwords answered"] = attack.count.load();
    }
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::vector<std::pair<std::string, std::function<Figures(int)>>> cases = {
        {"at-once", atOnce},
        {"crawlers", crawlers},
        {"guessers", guessers},
        {"reconnecting", reconnecting},
        {"spray", spray},
        {"pipeline", pipeline},
        {"unfinished", unfinished},
        {"timing", timing},
        {"flood", flood}};
    int runs = 3;
    int seconds = 10;
    std::vector<std::string> chosen;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size()) {
            seconds = std::max(1, args[++i].toInt());
        } else {
            chosen.push_back(args[i].toStdString());
        }
    }
    const QString loadBefore = loadAverage();
    std::printf("load average before: %s\n", qPrintable(loadBefore));
    std::map<std::string, std::map<std::string, std::vector<double>>> all;
    for (const auto& [name, run] : cases) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) {
            continue;
        }
        for (int r = 0; r < runs; ++r) {
            const Figures figures = run(seconds);
            if (figures.empty()) {
                std::printf("%s: the service did not start\n", name.c_str());
                return 1;
            }
            for (const auto& [what, value] : figures) {
                std::printf("%s run %d | %s | %.1f\n", name.c_str(), r + 1, what.c_str(), value);
                all[name][what].push_back(value);
            }
            std::fflush(stdout);
        }
    }
    std::printf("\nsummary, min / median of %d runs; load average before %s, after %s\n", runs,
                qPrintable(loadBefore), qPrintable(loadAverage()));
    for (const auto& [name, figures] : all) {
        for (const auto& [what, values] : figures) {
            std::vector<double> v = values;
            std::sort(v.begin(), v.end());
            std::printf("| %s | %s | %.1f / %.1f |\n", name.c_str(), what.c_str(), v.front(),
                        v[v.size() / 2]);
        }
    }
    return 0;
}
