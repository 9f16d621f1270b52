/*
 * Times console logins against the service on the wall clock and turns many of them into figures.
 * consoleLogin connects from a chosen loopback address, sends the cached right-password login and
 * records both the connect time and the whole login time; porterlyLogin puts an aborted test
 * connection in front of it. Logins collects those times, and into writes their percentiles under
 * a prefix. loginsFor and loginsCount drive logins one after another, taking the addresses in
 * turn.
 */
#include "console_logins.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "harness/messages.h"
#include "harness/wire_client.h"
#include "wire/packet.h"

using namespace harness;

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

QString attackerAddress(int n) {
    return n < 250
               ? QStringLiteral("127.0.0.%1").arg(2 + n)
               : QStringLiteral("127.0.%1.%2").arg(1 + (n - 250) / 250).arg(2 + (n - 250) % 250);
}

const QByteArray& rightLogin() {
    // Function-local statics are initialised once, safely, even when the 32 threads of a round
    // call this together.
    static const QByteArray m = msg::login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
    return m;
}

const QByteArray& wrongLogin() {
    static const QByteArray m = msg::login(QStringLiteral("TULPO"), QStringLiteral("wrong"));
    return m;
}

const QByteArray& halfHeader() {
    static const QByteArray m = msg::request(rqSendServerVer).left(packet::kHeaderSize / 2);
    return m;
}

Login consoleLogin(quint16 port, const QString& from) {
    const auto start = Steady::now();
    // The wait counts from the last bytes received, as the console's does.
    WireClient console(kConsoleWaitMs);
    Login l;
    const bool connected = console.connectTo(port, QStringLiteral("127.0.0.1"), from);
    l.connectMs = msSince(start);
    // ms counts from before the connect, so it includes connectMs.
    const QByteArray r = connected ? console.request(rightLogin()) : QByteArray();
    l.ok = reply::isSuccess(r, rqAuthorize);
    if (!l.ok && qEnvironmentVariableIsSet("HARDENING_BENCH_LOG")) {
        std::printf("login from %s failed: %s, %s\n", qPrintable(from),
                    connected ? "connected" : "not connected", qPrintable(reply::describe(r)));
    }
    l.ms = msSince(start);
    // abort drops the connection at once, without a graceful close.
    console.socket().abort();
    return l;
}

Login porterlyLogin(quint16 port, const QString& from) {
    const auto start = Steady::now();
    {
        WireClient test(kConsoleWaitMs);
        test.connectTo(port, QStringLiteral("127.0.0.1"), from);
        test.socket().abort();
    }
    Login l = consoleLogin(port, from);
    // ms is widened to cover the test connection too, while connectMs stays that of the login's
    // own connection.
    l.ms = msSince(start);
    return l;
}

void Logins::add(const Login& l) {
    ms.push_back(l.ms);
    connectMs.push_back(l.connectMs);
    failed += l.ok ? 0 : 1;
}

void Logins::into(Figures& f, const std::string& prefix) const {
    f[prefix + "logins"] = double(ms.size());
    f[prefix + "connect p50 ms"] = percentile(connectMs, 0.5);
    f[prefix + "failed"] = failed;
    f[prefix + "p50 ms"] = percentile(ms, 0.5);
    f[prefix + "p99 ms"] = p99();
    f[prefix + "max ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

// from must not be empty (the index is taken modulo its size). The time is checked only before
// each login, so the last one may end past `end`.
Logins loginsFor(quint16 port, int seconds, int pauseMs, const std::vector<QString>& from) {
    Logins out;
    const auto end = Steady::now() + std::chrono::seconds(seconds);
    for (size_t i = 0; Steady::now() < end; ++i) {
        out.add(consoleLogin(port, from[i % from.size()]));
        QThread::msleep(pauseMs);
    }
    return out;
}

Logins loginsCount(quint16 port, int count, int pauseMs, const std::vector<QString>& from) {
    Logins out;
    for (int i = 0; i < count; ++i) {
        out.add(consoleLogin(port, from[size_t(i) % from.size()]));
        QThread::msleep(pauseMs);
    }
    return out;
}
