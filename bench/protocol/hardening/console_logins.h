#pragma once
// The consoles of the hardening benchmark and what is told of them: a console's login as
// porterly makes it, timed on the wall clock, and the figures of many logins.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <map>
#include <string>
#include <vector>

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point t);
double percentile(std::vector<double> v, double p);
// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg has it.
QString loadAverage();

// The n-th loopback address of a set of attackers: 127.0.0.2 up, then 127.0.1.x and on.
QString attackerAddress(int n);

const QByteArray& rightLogin();
const QByteArray& wrongLogin();
// The first 13 bytes of a request's 26-byte header: a message that never comes whole.
const QByteArray& halfHeader();

// The console's wait for a reply (porterly's default): a login not answered within it
// has failed, as it has for the console.
constexpr int kConsoleWaitMs = 10000;

// One login of a console from `from`: connect, then request 1 with the right password (a real
// Argon2id comparison); in when the success comes within the console's wait.
struct Login {
    bool ok = false;
    double ms = 0;
    double connectMs = 0;
};
Login consoleLogin(quint16 port, const QString& from);
// The same, as porterly's login loop makes it: a test connection first, closed at once, then
// the login on a new connection.
Login porterlyLogin(quint16 port, const QString& from);

// One run's figures of a case: name -> value.
using Figures = std::map<std::string, double>;

struct Logins {
    std::vector<double> ms;
    std::vector<double> connectMs;
    int failed = 0;
    void add(const Login& l);
    double p99() const { return percentile(ms, 0.99); }
    void into(Figures& f, const std::string& prefix) const;
};

// Logins of a console, one after the other with `pauseMs` between, for `seconds`, from the
// addresses in turn.
Logins loginsFor(quint16 port, int seconds, int pauseMs, const std::vector<QString>& from);
// `count` logins of a console, `pauseMs` apart, from the addresses in turn.
Logins loginsCount(quint16 port, int count, int pauseMs, const std::vector<QString>& from);
