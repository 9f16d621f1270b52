#pragma once
// The password checks of logins, off the service thread. A login waits at the gate for
// its address's turn (LoginThrottle: guessing is slowed down), then its handler reads
// the user on the service thread and hands the hash comparison (Argon2id, tens of
// milliseconds) to a worker of the gate's own pool; the result comes back to the
// service thread. Repeated failures of an address are logged. Service thread only.
//
//     gate.submit(address, attempt, alive, [](const LoginGate::Turn& turn) {
//         ...read the user; then either refuse, the answer held for the address's delay:
//         turn.done(Outcome::Failed, [reply] { reply.sendCode(...); }), or
//         turn.gate().verify(hash, password, [turn](bool ok) { ...; turn.done(...); });
//     });

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "protocol/worker_pool.h"
#include "requests/users/login_throttle.h"

class ClockTimer;

class LoginGate {
public:
    enum class Outcome { Passed, Failed, Abandoned };

    // One login's turn: call done() exactly once, on the service thread. `answer` sends
    // the login's reply: at once, or for a refusal once its hold has passed (never when
    // the gate has stopped meanwhile).
    class Turn {
    public:
        LoginGate& gate() const { return *gate_; }
        void done(Outcome outcome, std::function<void()> answer = {}) const {
            gate_->finish(address_, outcome, std::move(answer));
        }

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
    // comes (at once when the address may check now). A waiting login whose `alive`
    // turns false (its connection went) is dropped without a turn.
    void submit(const QString& address, LoginThrottle::Attempt attempt, std::function<bool()> alive,
                Start start);

    // Compares `password` with `storedHash` on a worker; `then(matches)` runs on the
    // service thread. Nothing runs once the gate has stopped.
    void verify(const QString& storedHash, const QString& password, std::function<void(bool)> then);

    // Service stop: checks still running are dropped, waiting logins never start, held
    // answers are not sent.
    void stop();

    // Tests: the checks started and not finished, so that a test moves its clock only once
    // the refusals so far have been counted at the time they came.
    int checksRunning() const { return throttle_.running(); }
    // Tests: replaces the comparison (it runs on a worker thread).
    void setVerifier(Verify verify) { verify_ = std::move(verify); }

private:
    struct NoContext {};
    struct Pending {
        std::function<bool()> alive;
        Start start;
    };
    // The logins of one address waiting for their turn, each kind in arrival order.
    struct Waiting {
        std::deque<Pending> first;
        std::deque<Pending> repeated;
    };
    struct HeldAnswer {
        int64_t due = 0;
        std::function<void()> send;
    };

    void finish(const QString& address, Outcome outcome, std::function<void()> answer);
    // Sends the held answers that have come due, then starts every waiting login whose
    // address may check now; keeps the timer running while logins or answers wait.
    void pump();
    void sendDueAnswers(int64_t now);

    LoginThrottle throttle_;
    Verify verify_;
    WorkerPool<NoContext> pool_;
    std::unordered_map<QString, Waiting, AddressHash> waiting_;
    std::vector<HeldAnswer> held_;
    std::unique_ptr<ClockTimer> timer_;
    bool timerRunning_ = false;
    bool pumping_ = false;
    bool pumpAgain_ = false;
    bool stopped_ = false;
    int64_t lastDrop_ = INT64_MIN / 2;
};
