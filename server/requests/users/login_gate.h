#pragma once
// The password checks of logins, off the service thread. A login waits at the gate for
// its turn (LoginThrottle: guessing is slowed down), then its handler reads the user on
// the service thread and hands the hash comparison (Argon2id, tens of milliseconds and
// more) to a worker of the gate's own pool; the result comes back to the service thread.
// Service thread only.
//
// A few checks run at once over all addresses, and fewer of one address; a connection has
// at most one login at the gate (its later requests wait for the answer), so what waits is
// bounded by the port's places. Logins whose connections have gone are dropped, before
// their checks and, while a check waits for a worker, before its comparison. Of the
// waiting logins that may start, those of the addresses with the fewest refusals in a row
// go first, then the newest: a console before the addresses that flood the gate with wrong
// passwords.
//
// Refused logins are logged per address and burst: the refusal that first costs the
// address time, then, once it has been quiet for a while, how many there were. Past a
// number of addresses at once, the others are summed up in one entry.
//
//     gate.submit(address, alive, [](const LoginGate::Turn& turn) {
//         ...read the user; then either refuse, the answer held for the address's delay:
//         turn.done(Outcome::Failed, [reply] { reply.sendCode(...); }), or
//         turn.verify(hash, password, [turn](bool ok) { ...; turn.done(...); });
//     });

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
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
        // Compares `password` with `storedHash` on a worker; `then(matches, rehashed)` runs
        // on the service thread. An empty `storedHash` (no such user) is compared with a
        // stand-in of the same cost and never matches. A hash that matched but was made at
        // an older cost comes back made again (`rehashed`, else empty), to be stored. When
        // the login's connection goes before the comparison, it is not made and the turn
        // ends, abandoned, without `then`.
        void verify(const QString& storedHash, const QString& password,
                    std::function<void(bool matches, const QString& rehashed)> then) const;
        void done(Outcome outcome, std::function<void()> answer = {}) const;

    private:
        friend class LoginGate;
        struct Running;
        Turn(LoginGate* gate, std::shared_ptr<Running> running)
            : gate_(gate), running_(std::move(running)) {}
        LoginGate* gate_;
        std::shared_ptr<Running> running_;
    };
    using Start = std::function<void(Turn)>;
    using Verify = std::function<bool(const QString& storedHash, const QString& password)>;

    explicit LoginGate(int threads, const LoginLimits& limits = {});
    ~LoginGate();
    LoginGate(const LoginGate&) = delete;
    LoginGate& operator=(const LoginGate&) = delete;

    const LoginLimits& limits() const { return throttle_.limits(); }

    // Queues a login from `address`; `start` runs on the service thread when its turn
    // comes (at once when the address may check now). A login whose `alive` turns false
    // (its connection went) is dropped without a turn.
    void submit(const QString& address, std::function<bool()> alive, Start start);

    // A connection of `address` has gone: its login, if one waits, is dropped now.
    void connectionClosed(const QString& address);

    // Service stop: checks still running are dropped, waiting logins never start, held
    // answers are not sent.
    void stop();

    // Tests: the checks started and not finished, so that a test moves its clock only once
    // the refusals so far have been counted at the time they came.
    int checksRunning() const { return throttle_.running(); }
    // Tests: logins waiting for their turns, and refusals counted so far.
    int waiting() const { return static_cast<int>(waiting_.size()); }
    int refusals() const { return refusals_; }
    // Tests: replaces the comparison (it runs on a worker thread).
    void setVerifier(Verify verify) { verify_ = std::move(verify); }

private:
    struct NoContext {};
    struct Waiting {
        uint64_t order = 0;
        QString address;
        std::function<bool()> alive;
        Start start;
        bool started = false;
    };
    struct HeldAnswer {
        int64_t due = 0;
        std::function<void()> send;
    };
    // Refusals of one address (or of the addresses past those logged one by one) in a burst.
    struct Burst {
        int64_t first = 0;
        int64_t last = 0;
        int refusals = 0;
        int mostInARow = 0;
        int64_t longestHoldMs = 0;
        bool ownEntry = false;  // its start was logged with its address
    };

    void finish(const std::shared_ptr<Turn::Running>& running, Outcome outcome,
                std::function<void()> answer);
    void logRefusal(const QString& address, const LoginThrottle::Verdict& v, int64_t now);
    void closeQuietBursts(int64_t now);
    // Sends the held answers that have come due, drops the logins of connections that
    // have gone, then starts every waiting login that may start now; keeps the timer
    // running while logins, answers or bursts wait.
    void pump();
    void sendDueAnswers(int64_t now);

    LoginThrottle throttle_;
    Verify verify_;
    WorkerPool<NoContext> pool_;
    std::vector<Waiting> waiting_;  // in arrival order
    uint64_t lastOrder_ = 0;
    std::vector<std::shared_ptr<Turn::Running>> running_;
    std::vector<HeldAnswer> held_;
    std::unordered_map<QString, Burst, AddressHash> bursts_;
    int ownEntries_ = 0;  // bursts open that were logged with their addresses
    Burst others_;        // the rest, summed up
    int otherAddresses_ = 0;
    int refusals_ = 0;
    std::unique_ptr<ClockTimer> timer_;
    bool timerRunning_ = false;
    bool pumping_ = false;
    bool pumpAgain_ = false;
    bool stopped_ = false;
};

struct LoginGate::Turn::Running {
    QString address;
    std::function<bool()> alive;
    // Set on the service thread when the connection goes; read by the worker.
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
    bool done = false;
};
