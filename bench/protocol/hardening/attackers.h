#pragma once
// The attackers of the hardening benchmark: connections on threads of their own, each thread
// with its event loop, from loopback addresses of their own (127.x.y.z all reach the service
// on Linux; a socket is bound to its address before it connects). Also processes that keep
// the machine's cores busy.

#include <sys/types.h>
#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Attackers on `threads` threads, until stopped (or the object goes).
class Attack {
public:
    using Body = std::function<void(int thread, Attack& attack, QEventLoop& loop)>;
    Attack(int threads, const Body& body);
    ~Attack() { stop(); }
    Attack(const Attack&) = delete;
    Attack& operator=(const Attack&) = delete;

    void stop();
    bool stopping() const { return stop_.load(); }

    std::atomic<int> count{0};        // what the attackers count: closes, answers
    std::atomic<int> bindsFailed{0};  // sockets that could not take their address

private:
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<QThread>> threads_;
};

// A connection an attacker keeps up: from `from`, it sends `opening` once connected (nothing:
// a crawler), reads and drops what comes, and connects again at once whenever the service
// closes or refuses it. The attack counts the closes.
struct Reconnecting {
    QString from;
    QByteArray opening;
};
// `count` connections from each of `addresses`, all sending `opening`.
std::vector<Reconnecting> reconnecting(const std::vector<QString>& addresses, int count,
                                       const QByteArray& opening = {});
std::vector<QString> attackerAddresses(int count);
// The connections spread over a few threads.
std::unique_ptr<Attack> startReconnecting(quint16 port, const std::vector<Reconnecting>& peers);

// 300 addresses take turns: every 10 ms one of them connects and sends a wrong password, then
// waits for its answer (or the close) on that connection. The attack counts the answers.
std::unique_ptr<Attack> startSpray(quint16 port);

// Crawlers of one thread: each connects from its address, sends one byte of a login every
// 20 s (spread over the crawlers) and connects again at once when closed. Counts the closes.
void crawl(quint16 port, const std::vector<QString>& from, Attack& attack, QEventLoop& loop);

// Guessers of one thread, each keeping one connection and one wrong login in flight; a
// guesser whose connection the service closes is gone (unless `reconnect`: then it opens a
// new connection for every guess, and when closed). Counts the answers.
void guess(quint16 port, const std::vector<QString>& from, bool reconnect, Attack& attack,
           QEventLoop& loop);

// Processes that keep cores busy, each spinning, as other work on a shared machine does.
// They are killed when the object goes, and by the system should this process die first.
class BusyProcesses {
public:
    explicit BusyProcesses(int count);
    ~BusyProcesses();
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

    int running() const { return static_cast<int>(pids_.size()); }

private:
    std::vector<pid_t> pids_;
};
