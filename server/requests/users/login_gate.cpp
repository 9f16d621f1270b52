#include "requests/users/login_gate.h"

#include <utility>
#include <vector>

#include "db/password_hash.h"
#include "log/service_log.h"
#include "time/clock_timer.h"

namespace {

// How often waiting logins look whether their delay has passed.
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
    pool_.stop();
}

void LoginGate::submit(const QString& address, Start start) {
    if (stopped_) {
        return;
    }
    waiting_[address].push_back(std::move(start));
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

void LoginGate::finish(const QString& address, Outcome outcome) {
    if (stopped_) {
        return;
    }
    const int64_t now = appClock().elapsedMs();
    if (outcome == Outcome::Abandoned) {
        throttle_.abandoned(address);
    } else {
        const int failures = throttle_.finished(address, outcome == Outcome::Failed, now);
        const int64_t delay = throttle_.delayAfter(failures);
        if (outcome == Outcome::Failed && delay > 0) {
            WriteLogMsg(QStringLiteral("Ошибка!"), QStringLiteral("Authorize"), address,
                        QStringLiteral("Неудачных попыток входа подряд: %1. Следующая проверка "
                                       "пароля с этого адреса через %2 с")
                            .arg(failures)
                            .arg(delay / 1000.0));
        }
    }
    pump();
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
        std::vector<std::pair<QString, Start>> due;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            std::deque<Start>& queue = it->second;
            while (!queue.empty() && throttle_.tryStart(it->first, now)) {
                due.emplace_back(it->first, std::move(queue.front()));
                queue.pop_front();
            }
            it = queue.empty() ? waiting_.erase(it) : std::next(it);
        }
        for (auto& [address, start] : due) {
            start(Turn(this, address));
        }
    } while (pumpAgain_ && !stopped_);
    pumping_ = false;

    // Logins left waiting wait for an address's delay to pass.
    const bool wait = !waiting_.empty() && !stopped_;
    if (wait != timerRunning_) {
        timerRunning_ = wait;
        wait ? timer_->start() : timer_->stop();
    }
}
