// Many consoles at once against the real service (local tables) on loopback:
// requests per second and reply latency percentiles for a small request (52) and
// a list request (13 over 1,000 users), with 1, 16 and 64 consoles. Goals: small
// requests at least 20,000 a second with 16 consoles and p99 under 50 ms; the user list
// with 16 consoles p99 under 50 ms.
//
// Each console logs in, then sends one request, waits for the whole reply, and sends the
// next, as the console program does. Consoles are spread over a few client threads so
// that the client side is not what is measured. Latency here is wall time, read
// from the steady clock: the bench measures the real thing and waits for nothing.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "db/my_query.h"
#include "db/password_hash.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"

using namespace harness;
using Clock = std::chrono::steady_clock;

namespace {

struct Result {
    double seconds = 0;
    std::vector<double> latenciesMs;
    int failures = 0;
    int notLoggedIn = 0;  // consoles whose login failed: they send nothing
};

// One console in the timed phase: a logged-in socket that keeps one request in flight.
struct Console {
    std::unique_ptr<QTcpSocket> socket;
    QByteArray pending;
    Clock::time_point sent;
    int left = 0;
};

// Connects a console and logs it in, as the console program does before its requests (the
// service takes only a few short requests a second before a login); false when it is not in.
bool logIn(QTcpSocket& socket, quint16 port) {
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        return false;
    }
    socket.write(msg::login(QStringLiteral("TULPO"), QStringLiteral("tulpo")));
    QByteArray r;
    while ((r.size() < 4 || r.size() < wire::getI32(r, 0)) && socket.waitForReadyRead(30000)) {
        r += socket.readAll();
    }
    return reply::isSuccess(r, rqAuthorize);
}

// Runs `consoles` logged-in consoles on this thread, each sending `perConsole` requests.
void runConsoles(quint16 port, int consoles, int perConsole, const QByteArray& request,
                 int32_t expectedCode, Result& out, std::mutex& outMutex, std::atomic<int>& ready,
                 int totalConsoles) {
    std::vector<Console> cs;
    for (int i = 0; i < consoles; ++i) {
        Console c;
        c.socket = std::make_unique<QTcpSocket>();
        c.left = perConsole;
        if (logIn(*c.socket, port)) {
            cs.push_back(std::move(c));
        }
    }
    {
        std::lock_guard<std::mutex> lock(outMutex);
        out.notLoggedIn += consoles - int(cs.size());
    }
    ++ready;
    while (ready.load() < totalConsoles) {
        QThread::yieldCurrentThread();
    }

    std::vector<double> latencies;
    latencies.reserve(size_t(consoles) * perConsole);
    int failures = 0;
    int active = int(cs.size());
    QEventLoop loop;
    for (Console& c : cs) {
        QTcpSocket* s = c.socket.get();
        QObject::connect(s, &QTcpSocket::readyRead, [&, s, cp = &c] {
            cp->pending += s->readAll();
            while (cp->pending.size() >= 4) {
                const int32_t len = wire::getI32(cp->pending, 0);
                if (cp->pending.size() < len) {
                    break;
                }
                const QByteArray m = cp->pending.left(len);
                cp->pending.remove(0, len);
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - cp->sent).count());
                if (packet::code(m) != expectedCode) {
                    ++failures;
                }
                if (--cp->left > 0) {
                    cp->sent = Clock::now();
                    s->write(request);
                } else if (--active == 0) {
                    loop.quit();
                }
            }
        });
    }
    const auto start = Clock::now();
    for (Console& c : cs) {
        c.sent = Clock::now();
        c.socket->write(request);
    }
    if (active > 0) {
        loop.exec();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::lock_guard<std::mutex> lock(outMutex);
    out.seconds = std::max(out.seconds, seconds);
    out.latenciesMs.insert(out.latenciesMs.end(), latencies.begin(), latencies.end());
    out.failures += failures;
}

Result measure(quint16 port, int consoles, int perConsole, const QByteArray& request,
               int32_t expectedCode) {
    const int threads = std::min(consoles, 4);
    Result out;
    std::mutex outMutex;
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        const int mine = consoles / threads + (t < consoles % threads ? 1 : 0);
        workers.emplace_back(QThread::create([=, &out, &outMutex, &ready] {
            runConsoles(port, mine, perConsole, request, expectedCode, out, outMutex, ready,
                        threads);
        }));
        workers.back()->start();
    }
    for (auto& w : workers) {
        w->wait();
    }
    return out;
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) {
        return 0;
    }
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + i, v.end());
    return v[i];
}

void report(const char* what, int consoles, Result r) {
    const double total = double(r.latenciesMs.size());
    std::vector<double>& l = r.latenciesMs;
    const double p50 = percentile(l, 0.50);
    const double p99 = percentile(l, 0.99);
    const double max = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
    std::printf("| %-22s | %3d | %8.0f | %6.3f | %6.3f | %7.3f | %d |\n", what, consoles,
                total / r.seconds, p50, p99, max, r.failures);
    if (r.notLoggedIn > 0) {
        std::printf("(%d of the %d consoles could not log in)\n", r.notLoggedIn, consoles);
    }
    std::fflush(stdout);
}

// 1,000 users in the database, written straight through the service's query (a
// log-in is not part of the measurement, and hashing 1,000 passwords is slow).
void addUsers(TestService& service, int count) {
    const QString hash = hashPassword(QStringLiteral("bench"));
    service.call([&](SecretaryService& s) {
        TMyQuery& q = s.MyQuery();
        for (int i = 0; i < count; ++i) {
            q.Close();
            q.ClearSQL();
            q.AddSQL(QStringLiteral(
                "insert into users (login, parole, fam, im, ot, notice, \"active\", rolecode, "
                "maxlength, mailno, mailpassword) select :prmStr6, :prmStr, :prmStr2, :prmStr3, "
                ":prmStr4, :prmStr5, :prmBool, code, :prmDateTime1, :prmStr7, '' from roles "
                "where name = :prmStr8"));
            q.ParamByName(QStringLiteral("prmStr6")).SetValue(QStringLiteral("USER%1").arg(i));
            q.ParamByName(QStringLiteral("prmStr")).SetValue(hash);
            q.ParamByName(QStringLiteral("prmStr2")).SetValue(QStringLiteral("Фамилия %1").arg(i));
            q.ParamByName(QStringLiteral("prmStr3")).SetValue(QStringLiteral("Имя"));
            q.ParamByName(QStringLiteral("prmStr4")).SetValue(QStringLiteral("Отчество"));
            q.ParamByName(QStringLiteral("prmStr5")).SetValue(QStringLiteral("пользователь"));
            q.ParamByName(QStringLiteral("prmBool")).SetValue(true);
            q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(60.0 / 86400);
            q.ParamByName(QStringLiteral("prmStr7")).SetValue(QString::number(10000 + i));
            q.ParamByName(QStringLiteral("prmStr8")).SetValue(QStringLiteral("Все права"));
            q.ExecSQL();
        }
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestService service;
    if (!service.started()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    addUsers(service, 1000);
    {
        WireClient c;
        c.connectTo(service.port());
        c.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        const QByteArray list = c.request(msg::request(rqSendUserList));
        std::printf("user list reply: %d users, %lld bytes\n", wire::getI32(list, 26),
                    static_cast<long long>(list.size()));
    }
    // Without a handler of 52 the service answers -40, which is the same round trip
    // through framing and dispatch.
    const QByteArray small = msg::request(rqSendServerVer);
    int32_t smallCode = successCode(rqSendServerVer);
    {
        WireClient c;
        c.connectTo(service.port());
        c.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        smallCode = packet::code(c.request(small));
    }

    // "small" or "list" runs one half only.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::printf("| request | consoles | requests/s | p50 ms | p99 ms | max ms | failures |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const int consoles : {1, 16, 64}) {
        if (only == QLatin1String("list")) {
            break;
        }
        report("52 (small)", consoles,
               measure(service.port(), consoles, 40000 / consoles + 1000, small, smallCode));
    }
    for (const int consoles : {1, 16, 64}) {
        if (only == QLatin1String("small")) {
            break;
        }
        report("13 (1,000 users)", consoles,
               measure(service.port(), consoles, std::max(20, 1600 / consoles),
                       msg::request(rqSendUserList), successCode(rqSendUserList)));
    }
    std::printf(
        "goals: 52 with 16 consoles >= 20,000/s and p99 < 50 ms; 13 with 16 consoles "
        "p99 < 50 ms\n");
    service.stop();
    return 0;
}
