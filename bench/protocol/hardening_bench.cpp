// The console port under attack, against the real service (local tables) on loopback.
//
// 1. Login flood: 200 connections send wrong passwords without pause (each sends the
//    next as soon as its answer comes), from one address and from 200 addresses
//    (127.0.0.x), while another, logged-in console sends request 52 one after the
//    other. Goal: p99 of request 52 under 50 ms.
// 2. Unfinished messages: 48 logged-in connections each claim a 63 MiB message and
//    send 62 MiB of it. Goal: the process grows by no more than the service's budget
//    for unfinished messages (256 MiB) and its buffers, far below the 3 GB it took
//    before; the connections past the budget are refused.
// 3. A console that connects and logs in, again and again, while 300 crawling
//    connections (one byte of a login every 20 s; a closed one connects again after a
//    second) come from one address (127.0.0.2) or from ten (127.0.0.2-11), and while
//    200 connections from the console's own address send wrong passwords, each the
//    next as soon as its answer comes. Goal: p99 of connect + login under 2 s.
//
// Latency is wall time from the steady clock; nothing here waits on the service's clock.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "wire/packet.h"

using namespace harness;
using Steady = std::chrono::steady_clock;

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + i, v.end());
    return v[i];
}

// Resident memory of this process, in MiB.
double residentMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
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

// Guessers on this thread: each keeps one wrong-password login in flight until `stop`.
void guess(quint16 port, int first, int count, bool manyAddresses, std::atomic<bool>& stop,
           std::atomic<int>& answers) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QEventLoop loop;
    const QByteArray wrong = msg::login(QStringLiteral("TULPO"), QStringLiteral("wrong"));
    for (int i = first; i < first + count; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        if (manyAddresses) {
            s->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(2 + i % 250)));
        }
        s->connectToHost(QStringLiteral("127.0.0.1"), port);
        QTcpSocket* raw = s.get();
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(raw, &QTcpSocket::readyRead, [raw, pending, &wrong, &answers] {
            *pending += raw->readAll();
            while (pending->size() >= packet::kFixedSize) {
                pending->remove(0, packet::kFixedSize);
                ++answers;
                raw->write(wrong);
            }
        });
        QObject::connect(raw, &QTcpSocket::connected, [raw, &wrong] { raw->write(wrong); });
        sockets.push_back(std::move(s));
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stop.load()) {
            loop.quit();
        }
    });
    poll.start(50);
    loop.exec();
}

// Runs `body(t, stop)` on `threads` threads of their own, then `measure()` here, then
// stops the threads and waits for them.
void underPressure(int threads, const std::function<void(int, std::atomic<bool>&)>& body,
                   const std::function<void()>& measure) {
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<QThread>> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back(QThread::create([&body, &stop, t] { body(t, stop); }));
        running.back()->start();
    }
    measure();
    stop = true;
    for (auto& t : running) {
        t->wait();
    }
}

void loginFlood(quint16 port, bool manyAddresses) {
    WireClient console;
    console.connectTo(port);
    console.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));

    constexpr int kGuessers = 200;
    constexpr int kThreads = 4;
    std::atomic<int> answers{0};
    std::vector<double> latencies;
    int failures = 0;
    underPressure(
        kThreads,
        [&](int t, std::atomic<bool>& stop) {
            guess(port, t * kGuessers / kThreads, kGuessers / kThreads, manyAddresses, stop,
                  answers);
        },
        [&] {
            QThread::msleep(500);  // the flood is under way
            const auto end = Steady::now() + std::chrono::seconds(10);
            while (Steady::now() < end) {
                const auto sent = Steady::now();
                const QByteArray r = console.request(msg::request(rqSendServerVer));
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
                failures += reply::isSuccess(r, rqSendServerVer) ? 0 : 1;
            }
        });
    std::printf("| login flood, %-13s | %5zu | %6.3f | %6.3f | %7.3f | %6d | %d |\n",
                manyAddresses ? "200 addresses" : "one address", latencies.size(),
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()), answers.load(), failures);
    std::fflush(stdout);
}

// Connections on this thread each claim a 63 MiB message and send 62 MiB of it, a chunk
// at a time as the connection drains; returns when all is sent or refused.
void unfinished(quint16 port, int count, std::atomic<int>& refused) {
    constexpr qsizetype kClaim = 63 * 1024 * 1024;
    constexpr qsizetype kSend = 62 * 1024 * 1024;
    constexpr qsizetype kChunk = 256 * 1024;
    std::vector<std::unique_ptr<WireClient>> cs;
    std::vector<qsizetype> sent(count, 0);
    QByteArray header = msg::request(rqSendServerVer);
    wire::putI32(header, packet::kOffLen, int32_t(kClaim));
    const QByteArray filler(kChunk, 'x');
    for (int i = 0; i < count; ++i) {
        cs.push_back(std::make_unique<WireClient>());
        cs.back()->connectTo(port);
        cs.back()->login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        cs.back()->socket().write(header);
        sent[i] = header.size();
    }
    for (bool busy = true; busy;) {
        busy = false;
        for (int i = 0; i < count; ++i) {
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
            if (s.bytesAvailable() > 0 || s.state() != QAbstractSocket::ConnectedState) {
                ++refused;  // -40 and closed
                s.abort();
            }
        }
    }
}

void unfinishedMessages(quint16 port) {
    const double before = residentMiB();
    constexpr int kConnections = 48;
    constexpr int kThreads = 4;
    std::atomic<int> refused{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create(
            [port, &refused] { unfinished(port, kConnections / kThreads, refused); }));
        threads.back()->start();
    }
    double peak = 0;
    while (std::any_of(threads.begin(), threads.end(), [](auto& t) { return !t->isFinished(); })) {
        peak = std::max(peak, residentMiB());
        QThread::msleep(20);
    }
    std::printf("| 48 unfinished 63 MiB messages | growth %.0f MiB (peak %.0f) | refused %d |\n",
                peak - before, peak, refused.load());
    std::fflush(stdout);
}

// Crawlers on this thread: each sends one byte of a login every 20 s; a connection the
// service closes is opened again a second later.
void crawl(quint16 port, int first, int count, int addresses, std::atomic<bool>& stop,
           std::atomic<int>& reconnects) {
    QEventLoop loop;
    const QByteArray login = msg::login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
    struct Crawler {
        std::unique_ptr<QTcpSocket> socket;
        QString from;
        int sent = 0;
    };
    std::vector<Crawler> crawlers(count);
    std::function<void(Crawler&)> open = [&](Crawler& c) {
        c.socket = std::make_unique<QTcpSocket>();
        c.sent = 0;
        c.socket->bind(QHostAddress(c.from));
        QTcpSocket* raw = c.socket.get();
        QObject::connect(raw, &QTcpSocket::disconnected, [&, raw, &c = c] {
            ++reconnects;
            QTimer::singleShot(1000, [&, raw, &c] {
                if (c.socket.get() == raw && !stop.load()) {
                    c.socket.release()->deleteLater();
                    open(c);
                }
            });
        });
        raw->connectToHost(QStringLiteral("127.0.0.1"), port);
    };
    for (int i = 0; i < count; ++i) {
        crawlers[i].from = QStringLiteral("127.0.0.%1").arg(2 + (first + i) % addresses);
        open(crawlers[i]);
    }
    // One byte a crawler every 20 s, spread over the 20 s.
    QTimer drip;
    int next = 0;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        Crawler& c = crawlers[next++ % count];
        if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState) {
            c.socket->write(login.mid(c.sent++ % login.size(), 1));
        }
        if (stop.load()) {
            loop.quit();
        }
    });
    drip.start(std::max(1, 20000 / count));
    loop.exec();
    for (Crawler& c : crawlers) {
        if (c.socket) {
            c.socket->disconnect();
            c.socket->abort();
        }
    }
}

// Connect + login of a console from 127.0.0.1, one after the other for `seconds`.
void consoleLogins(quint16 port, const char* what, int seconds,
                   const std::function<int()>& pressure) {
    std::vector<double> latencies;
    int failures = 0;
    const auto end = Steady::now() + std::chrono::seconds(seconds);
    while (Steady::now() < end) {
        const auto start = Steady::now();
        WireClient console(10000);  // the console's reply time-out
        const bool ok =
            console.connectTo(port, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")) &&
            reply::isSuccess(console.login(QStringLiteral("TULPO"), QStringLiteral("tulpo")),
                             rqAuthorize);
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        failures += ok ? 0 : 1;
        console.disconnect();
        QThread::msleep(100);
    }
    std::printf("| %-44s | %5zu | %7.1f | %7.1f | %7.1f | %6d | %d |\n", what, latencies.size(),
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()), pressure(), failures);
    std::fflush(stdout);
}

void crawlersAndConsole(quint16 port, int addresses) {
    constexpr int kCrawlers = 300;
    constexpr int kThreads = 3;
    std::atomic<int> reconnects{0};
    underPressure(
        kThreads,
        [&](int t, std::atomic<bool>& stop) {
            crawl(port, t * kCrawlers / kThreads, kCrawlers / kThreads, addresses, stop,
                  reconnects);
        },
        [&] {
            QThread::msleep(3000);  // the crawlers hold what they can
            consoleLogins(port,
                          addresses == 1 ? "300 crawlers from one address"
                                         : "300 crawlers from ten addresses",
                          20, [&] { return reconnects.load(); });
        });
}

// The guessers keep their connections; the service closes all but four at once and the
// rest 15 s after they connected, so the console logs in between 10 s (each remaining
// guesser has had its first answer) and 15 s.
void guessersAndConsole(quint16 port) {
    constexpr int kGuessers = 200;
    constexpr int kThreads = 4;
    std::atomic<int> answers{0};
    underPressure(
        kThreads,
        [&](int t, std::atomic<bool>& stop) {
            guess(port, t * kGuessers / kThreads, kGuessers / kThreads, false, stop, answers);
        },
        [&] {
            QThread::msleep(10000);
            consoleLogins(port, "200 wrong-password connections, same address", 5,
                          [&] { return answers.load(); });
        });
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    {
        TestService service;
        if (!service.started()) {
            std::fprintf(stderr, "the service did not start\n");
            return 1;
        }
        std::printf(
            "| what | requests 52 | p50 ms | p99 ms | max ms | password answers | failed |\n");
        loginFlood(service.port(), false);
    }
    {
        TestService service;  // a fresh service: nothing remembered of the first flood
        loginFlood(service.port(), true);
    }
    {
        TestService service;
        unfinishedMessages(service.port());
    }
    std::printf(
        "| console connects and logs in, while | logins | p50 ms | p99 ms | max ms | "
        "closed crawlers / password answers | failed |\n");
    for (const int addresses : {1, 10}) {
        TestService service;
        crawlersAndConsole(service.port(), addresses);
    }
    {
        TestService service;
        guessersAndConsole(service.port());
    }
    return 0;
}
