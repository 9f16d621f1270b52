#include "requests/users/login_gate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "db/password_hash.h"
#include "log/service_log.h"
#include "time/clock_timer.h"
#include "time/tdatetime.h"

namespace {

// How often waiting logins, held answers and bursts look whether their time has come.
constexpr int64_t kWaitTickMs = 100;
// A burst of refusals of one address ends when it has been quiet this long.
constexpr int64_t kBurstQuietMs = 60000;
// Addresses whose bursts are logged one by one at once; the others are summed up.
constexpr int kOwnEntries = 16;

const QString kError = QStringLiteral("Ошибка!");
const QString kRoutine = QStringLiteral("Authorize");

// What a user that does not exist is compared with: a hash of the same cost as the
// stored ones, so that an unknown login takes as long as a known one.
const QString& standInHash() {
    static const QString hash = hashPassword(QStringLiteral("не пароль ни одного пользователя"));
    return hash;
}

// The wall time of the clock reading `at`, as the log writes times.
QString wallTime(int64_t at) {
    const int64_t now = appClock().elapsedMs();
    return tdt::dateTime(appClock().now().addMSecs(at - now));
}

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
    running_.clear();
    held_.clear();
    pool_.stop();
}

void LoginGate::submit(const QString& address, std::function<bool()> alive, Start start) {
    if (stopped_) {
        return;
    }
    Waiting w;
    w.order = ++lastOrder_;
    w.address = address;
    w.alive = std::move(alive);
    w.start = std::move(start);
    waiting_.push_back(std::move(w));
    pump();
}

void LoginGate::connectionClosed(const QString& address) {
    if (stopped_) {
        return;
    }
    // Its login, waiting or being checked, is dropped now rather than at the next tick.
    const bool concerned = std::any_of(waiting_.begin(), waiting_.end(),
                                       [&](const Waiting& w) { return w.address == address; }) ||
                           std::any_of(running_.begin(), running_.end(),
                                       [&](const auto& r) { return r->address == address; });
    if (concerned) {
        pump();
    }
}

void LoginGate::Turn::verify(const QString& storedHash, const QString& password,
                             std::function<void(bool, const QString&)> then) const {
    LoginGate* gate = gate_;
    const std::shared_ptr<Running> running = running_;
    gate->pool_.post([gate, running, gone = running->gone, verify = gate->verify_, storedHash,
                      password,
                      then = std::move(then)](NoContext&) mutable -> std::function<void()> {
        if (gone->load()) {
            return [gate, running] { gate->finish(running, Outcome::Abandoned, {}); };
        }
        const bool known = !storedHash.isEmpty();
        bool matches = false;
        QString rehashed;
        try {
            matches = verify(known ? storedHash : standInHash(), password) && known;
            if (matches && needsRehash(storedHash)) {
                rehashed = hashPassword(password);
            }
        } catch (...) {
            matches = false;  // a comparison that could not be made lets nobody in
        }
        return [then = std::move(then), matches, rehashed] { then(matches, rehashed); };
    });
}

void LoginGate::Turn::done(Outcome outcome, std::function<void()> answer) const {
    gate_->finish(running_, outcome, std::move(answer));
}

void LoginGate::finish(const std::shared_ptr<Turn::Running>& running, Outcome outcome,
                       std::function<void()> answer) {
    if (stopped_ || running->done) {
        return;
    }
    running->done = true;
    running_.erase(std::remove(running_.begin(), running_.end(), running), running_.end());
    const int64_t now = appClock().elapsedMs();
    int64_t holdMs = 0;
    if (outcome == Outcome::Abandoned) {
        throttle_.abandoned(running->address);
    } else {
        const LoginThrottle::Verdict v =
            throttle_.finished(running->address, outcome == Outcome::Failed, now);
        holdMs = v.holdMs;
        refusals_ += outcome == Outcome::Failed ? 1 : 0;
        if (outcome == Outcome::Failed && throttle_.delayAfter(v.failures) > 0) {
            logRefusal(running->address, v, now);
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

void LoginGate::logRefusal(const QString& address, const LoginThrottle::Verdict& v, int64_t now) {
    Burst& b = bursts_[address];
    if (b.refusals == 0) {
        b.first = now;
        b.ownEntry = ownEntries_ < kOwnEntries;
        if (b.ownEntry) {
            ++ownEntries_;
            WriteLogMsg(kError, kRoutine, address,
                        QStringLiteral("Неудачных попыток входа подряд: %1. Ответ на эту попытку "
                                       "задержан на %2 с")
                            .arg(v.failures)
                            .arg(v.holdMs / 1000.0));
        } else {
            if (others_.refusals == 0) {
                others_.first = now;
            }
            ++otherAddresses_;
        }
    }
    for (Burst* sum : {&b, b.ownEntry ? nullptr : &others_}) {
        if (sum) {
            ++sum->refusals;
            sum->last = now;
            sum->mostInARow = std::max(sum->mostInARow, v.failures);
            sum->longestHoldMs = std::max(sum->longestHoldMs, v.holdMs);
        }
    }
}

void LoginGate::closeQuietBursts(int64_t now) {
    bool othersOpen = false;
    for (auto it = bursts_.begin(); it != bursts_.end();) {
        const Burst& b = it->second;
        if (now - b.last < kBurstQuietMs) {
            othersOpen = othersOpen || !b.ownEntry;
            ++it;
            continue;
        }
        if (b.ownEntry) {
            --ownEntries_;
            if (b.refusals > 1) {
                WriteLogMsg(kError, kRoutine, it->first,
                            QStringLiteral("Неудачных попыток входа с %1 по %2: %3 (подряд до "
                                           "%4); ответы задержаны до %5 с")
                                .arg(wallTime(b.first), wallTime(b.last))
                                .arg(b.refusals)
                                .arg(b.mostInARow)
                                .arg(b.longestHoldMs / 1000.0));
            }
        }
        it = bursts_.erase(it);
    }
    if (!othersOpen && others_.refusals > 0) {
        WriteLogMsg(kError, kRoutine, QStringLiteral("адресов: %1").arg(otherAddresses_),
                    QStringLiteral("Неудачных попыток входа с других адресов с %1 по %2: %3 "
                                   "(подряд до %4); ответы задержаны до %5 с")
                        .arg(wallTime(others_.first), wallTime(others_.last))
                        .arg(others_.refusals)
                        .arg(others_.mostInARow)
                        .arg(others_.longestHoldMs / 1000.0));
        others_ = Burst{};
        otherAddresses_ = 0;
    }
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
        closeQuietBursts(now);
        // Logins and checks whose connections have gone.
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                      [](const Waiting& w) { return w.alive && !w.alive(); }),
                       waiting_.end());
        for (const auto& r : running_) {
            if (r->alive && !r->alive()) {
                r->gone->store(true);
            }
        }
        if (throttle_.running() >= throttle_.limits().maxRunningAll) {
            continue;  // no check may start: nothing to order
        }
        // The waiting logins in the order they may start: of the addresses with the fewest
        // refusals in a row first, then the newest (waiting_ is in arrival order). When more
        // logins come than can be checked, the one that has just come is the one whose
        // console still waits for its answer; those that have waited long may have been
        // given up.
        std::vector<std::pair<int, size_t>> order;
        order.reserve(waiting_.size());
        for (size_t i = 0; i < waiting_.size(); ++i) {
            order.emplace_back(throttle_.failures(waiting_[i].address, now), i);
        }
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        std::vector<std::shared_ptr<Turn::Running>> started;
        std::vector<Start> starts;
        for (const auto& [failures, i] : order) {
            if (throttle_.running() >= throttle_.limits().maxRunningAll) {
                break;
            }
            Waiting& w = waiting_[i];
            if (!throttle_.tryStart(w.address, now)) {
                continue;
            }
            w.started = true;
            auto running = std::make_shared<Turn::Running>();
            running->address = w.address;
            running->alive = std::move(w.alive);
            starts.push_back(std::move(w.start));
            started.push_back(running);
            running_.push_back(running);
        }
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                      [](const Waiting& w) { return w.started; }),
                       waiting_.end());
        for (size_t i = 0; i < started.size(); ++i) {
            starts[i](Turn(this, started[i]));
        }
    } while (pumpAgain_ && !stopped_);
    pumping_ = false;

    // Logins left waiting wait for an address's clock, held answers and bursts for theirs.
    const bool wait = (!waiting_.empty() || !held_.empty() || !bursts_.empty()) && !stopped_;
    if (wait != timerRunning_) {
        timerRunning_ = wait;
        wait ? timer_->start() : timer_->stop();
    }
}
