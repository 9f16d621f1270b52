#pragma once
// The password checks of logins, off the service thread. A login waits at the gate for
// its address's turn (LoginThrottle: guessing is slowed down), then its handler reads
// the user on the service thread and hands the hash comparison (Argon2id, tens of
// milliseconds) to a worker of the gate's own pool; the result comes back to the
// service thread. Repeated failures of an address are logged. Service thread only.
//
//     gate.submit(address, [](LoginGate::Turn turn) {
//         ...read the user; then either turn.done(Outcome::Failed) at once, or
//         turn.gate().verify(hash, password, [turn](bool ok) { ...; turn.done(...); });
//     });

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

#include "protocol/worker_pool.h"
#include "requests/users/login_throttle.h"

class ClockTimer;

class LoginGate {
public:
    enum class Outcome { Passed, Failed, Abandoned };

    // One login's turn: call done() exactly once, on the service thread.
    class Turn {
    public:
        LoginGate& gate() const { return *gate_; }
        void done(Outcome outcome) const { gate_->finish(address_, outcome); }

    private:
        friend class LoginGate;
        Turn(LoginGate* gate, QString address) : gate_(gate), address_(std::move(address)) {}
        LoginGate* gate_;
        QString address_;
    };
    using Start = std::function<void(Turn)>;
    using Verify = std::function<bool(const QString& storedHash, const QString& password)>;

    explicit LoginGate(int threads, const LoginLimits& limits = {});
    ~LoginGate();
    LoginGate(const LoginGate&) = delete;
    LoginGate& operator=(const LoginGate&) = delete;

    // Queues a login from `address`; `start` runs on the service thread when its turn
    // comes (at once when the address may check now).
    void submit(const QString& address, Start start);

    // Compares `password` with `storedHash` on a worker; `then(matches)` runs on the
    // service thread. Nothing runs once the gate has stopped.
    void verify(const QString& storedHash, const QString& password, std::function<void(bool)> then);

    // Service stop: checks still running are dropped, waiting logins never start.
    void stop();

    // Tests: replaces the comparison (it runs on a worker thread).
    void setVerifier(Verify verify) { verify_ = std::move(verify); }

private:
    struct NoContext {};

    void finish(const QString& address, Outcome outcome);
    // Starts every waiting login whose address may check now; keeps the timer running
    // while some wait for their delay.
    void pump();

    LoginThrottle throttle_;
    Verify verify_;
    WorkerPool<NoContext> pool_;
    std::unordered_map<QString, std::deque<Start>, AddressHash> waiting_;
    std::unique_ptr<ClockTimer> timer_;
    bool timerRunning_ = false;
    bool pumping_ = false;
    bool pumpAgain_ = false;
    bool stopped_ = false;
};
