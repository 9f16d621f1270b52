#include "requests/users/login_gate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "db/password_hash.h"
#include "log/service_log.h"
#include "time/clock_timer.h"

namespace {

// How often waiting logins and held answers look whether their time has come.
constexpr int64_t kWaitTickMs = 100;

}  // namespace

LoginGate::LoginGate(int threads, const LoginLimits& limits)
    : throttle_(limits),
      verify_(verifyPassword),
      pool_(threads, [](int) { return std::make_unique<NoContext>(); }),
      timer_(std::make_unique<ClockTimer>(kWaitTickMs, [this] { pump(); })) {}

LoginGate::~LoginGate() {
    stop();
}

void LoginGate::stop() {
    stopped_ = true;
    timer_->stop();
    timerRunning_ = false;
    waiting_.clear();
    held_.clear();
    pool_.stop();
}

void LoginGate::submit(const QString& address, LoginThrottle::Attempt attempt,
                       std::function<bool()> alive, Start start) {
    if (stopped_) {
        return;
    }
    Waiting& w = waiting_[address];
    (attempt == LoginThrottle::Attempt::First ? w.first : w.repeated)
        .push_back({std::move(alive), std::move(start)});
    pump();
}

void LoginGate::verify(const QString& storedHash, const QString& password,
                       std::function<void(bool)> then) {
    pool_.post([verify = verify_, storedHash, password,
                then = std::move(then)](NoContext&) mutable -> std::function<void()> {
        bool matches = false;
        try {
            matches = verify(storedHash, password);
        } catch (...) {
            matches = false;  // a comparison that could not be made lets nobody in
        }
        return [then = std::move(then), matches] { then(matches); };
    });
}

void LoginGate::finish(const QString& address, Outcome outcome, std::function<void()> answer) {
    if (stopped_) {
        return;
    }
    const int64_t now = appClock().elapsedMs();
    int64_t holdMs = 0;
    if (outcome == Outcome::Abandoned) {
        throttle_.abandoned(address);
    } else {
        const LoginThrottle::Verdict v =
            throttle_.finished(address, outcome == Outcome::Failed, now);
        holdMs = v.holdMs;
        if (outcome == Outcome::Failed && throttle_.delayAfter(v.failures) > 0) {
            WriteLogMsg(QStringLiteral("Ошибка!"), QStringLiteral("Authorize"), address,
                        QStringLiteral("Неудачных попыток входа подряд: %1. Ответ на эту попытку "
                                       "задержан на %2 с")
                            .arg(v.failures)
                            .arg(holdMs / 1000.0));
        }
    }
    if (answer) {
        if (holdMs > 0) {
            held_.push_back({now + holdMs, std::move(answer)});
        } else {
            answer();
        }
    }
    pump();
}

void LoginGate::sendDueAnswers(int64_t now) {
    std::vector<std::function<void()>> due;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(it->send));
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& send : due) {
        send();
    }
}

void LoginGate::pump() {
    if (stopped_) {
        return;
    }
    if (pumping_) {
        pumpAgain_ = true;  // a start that finished at once; the outer pass goes round again
        return;
    }
    pumping_ = true;
    do {
        pumpAgain_ = false;
        const int64_t now = appClock().elapsedMs();
        sendDueAnswers(now);
        // Logins whose connections went are dropped once a tick (one that comes to its
        // turn before is abandoned at once).
        const bool dropGone = now - lastDrop_ >= kWaitTickMs;
        if (dropGone) {
            lastDrop_ = now;
        }
        std::vector<std::pair<QString, Start>> due;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            const QString& address = it->first;
            Waiting& w = it->second;
            if (dropGone) {
                for (std::deque<Pending>* q : {&w.first, &w.repeated}) {
                    q->erase(std::remove_if(q->begin(), q->end(),
                                            [](const Pending& p) { return p.alive && !p.alive(); }),
                             q->end());
                }
            }
            // A first login starts within its address's lead (waiting at most for a
            // running check), else it waits for the address's clock like a repeated one.
            while (!w.first.empty()) {
                if (throttle_.leadSpent(address, now)) {
                    w.repeated.push_back(std::move(w.first.front()));
                    w.first.pop_front();
                } else if (throttle_.tryStart(address, LoginThrottle::Attempt::First, now)) {
                    due.emplace_back(address, std::move(w.first.front().start));
                    w.first.pop_front();
                } else {
                    break;
                }
            }
            while (!w.repeated.empty() &&
                   throttle_.tryStart(address, LoginThrottle::Attempt::Repeated, now)) {
                due.emplace_back(address, std::move(w.repeated.front().start));
                w.repeated.pop_front();
            }
            it = w.first.empty() && w.repeated.empty() ? waiting_.erase(it) : std::next(it);
        }
        for (auto& [address, start] : due) {
            start(Turn(this, address));
        }
    } while (pumpAgain_ && !stopped_);
    pumping_ = false;

    // Logins left waiting wait for an address's delay to pass, held answers for theirs.
    const bool wait = (!waiting_.empty() || !held_.empty()) && !stopped_;
    if (wait != timerRunning_) {
        timerRunning_ = wait;
        wait ? timer_->start() : timer_->stop();
    }
}
