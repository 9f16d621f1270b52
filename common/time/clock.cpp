/*
 * Implements Clock's sleeps and listener calls, and its two kinds. A sleeper waits on cv_ until
 * generation_ changes (interrupt does that, and so does every manual advance) or until
 * realWaitSliceMs passes, then reads the clock again. instance gives a clock a test installed, or
 * else a RealClock made on first use.
 */
#include "time/clock.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>

namespace {

std::atomic<Clock*> g_installed{nullptr};

RealClock& realClock() {
    static RealClock clock;
    return clock;
}

}  // namespace

bool Clock::sleepFor(int64_t ms, const std::function<bool()>& wake) {
    // The deadline is in clock time, so on a manual clock only advances end the sleep.
    const int64_t deadline = elapsedMs() + ms;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (wake && wake()) {
            return true;
        }
        const int64_t remaining = deadline - elapsedMs();
        if (remaining <= 0) {
            return false;
        }
        // Read under mutex_, which interrupt also holds to bump it, so a bump made after this read
        // is never missed.
        const uint64_t seen = generation_;
        cv_.wait_for(lock, std::chrono::milliseconds(realWaitSliceMs(remaining)),
                     [&] { return generation_ != seen; });
    }
}

void Clock::interrupt() {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    cv_.notify_all();
}

void Clock::notifyAdvanced() {
    interrupt();
    // Held across the calls so that removeListener can wait them out. It is recursive so that a
    // listener removing itself can relock it on its own thread.
    const std::lock_guard calling(callingMutex_);
    std::vector<Listener> copy;
    {
        std::lock_guard lock(listenersMutex_);
        for (auto& [id, l] : listeners_) {
            // Listeners are called from a copy, so they run without listenersMutex_ and may add or
            // remove listeners.
            copy.push_back(l);
        }
    }
    for (auto& l : copy) {
        l();
    }
}

int Clock::addListener(Listener l) {
    std::lock_guard lock(listenersMutex_);
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(l));
    return id;
}

void Clock::removeListener(int id) {
    {
        std::lock_guard lock(listenersMutex_);
        std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
    }
    // A round of calls that took the listener before it went ends first.
    const std::lock_guard calling(callingMutex_);
}

Clock& Clock::instance() {
    Clock* c = g_installed.load();
    return c ? *c : realClock();
}

void Clock::install(Clock* clock) {
    g_installed.store(clock);
}

QDateTime RealClock::now() const {
    return QDateTime::currentDateTime();
}

int64_t RealClock::elapsedMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(const QDateTime& start) : start_(start) {}

QDateTime ManualClock::now() const {
    std::lock_guard lock(stateMutex_);
    return start_.addMSecs(offsetMs_);
}

int64_t ManualClock::elapsedMs() const {
    std::lock_guard lock(stateMutex_);
    return offsetMs_;
}

void ManualClock::advance(int64_t ms) {
    {
        std::lock_guard lock(stateMutex_);
        offsetMs_ += ms;
    }
    notifyAdvanced();
}

void ManualClock::setNow(const QDateTime& t) {
    {
        std::lock_guard lock(stateMutex_);
        const int64_t target = start_.msecsTo(t);
        if (target >= offsetMs_) {
            offsetMs_ = target;
        } else {
            // Going backwards moves start_ back, so now() equals t while elapsedMs stays. With
            // offset 5000 and t one second before start_, start_ becomes start_ minus 6 s.
            start_ = t.addMSecs(-offsetMs_);
        }
    }
    notifyAdvanced();
}
