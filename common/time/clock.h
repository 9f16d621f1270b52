#pragma once
// The one source of time for the programs. Every wait, time-out, pause, poll and
// pace reads this clock, so tests run calls and days of schedules on a manual clock
// without really waiting.

#include <QDateTime>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class Clock {
public:
    virtual ~Clock() = default;

    // Local wall time.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds from an arbitrary origin.
    virtual int64_t elapsedMs() const = 0;
    // True for the real clock; a manual clock moves only when advanced.
    virtual bool isReal() const { return false; }

    // Blocks the calling thread until `ms` of clock time have passed or `wake`
    // (when given) returns true. `wake` is checked at the start, after every
    // interrupt() and after every advance of a manual clock. Returns true when
    // `wake` ended the wait.
    bool sleepFor(int64_t ms, const std::function<bool()>& wake = {});

    // Wakes every sleeper so it checks its condition again; call after changing
    // state that a `wake` condition reads.
    void interrupt();

    // How long a thread that sleeps until `remainingMs` of clock time have passed may
    // block in real time before it looks at the clock again (for waits that keep their
    // own condition variable instead of sleepFor).
    int64_t realWaitSlice(int64_t remainingMs) const { return realWaitSliceMs(remainingMs); }

    // Called (on the advancing thread) after a manual clock moves; a real clock never calls it.
    // Once removeListener returns, the listener is not running and will not run again, so
    // what it uses may go; a listener may remove itself.
    using Listener = std::function<void()>;
    int addListener(Listener l);
    void removeListener(int id);

    // The process-wide clock: the real one unless a test installed another.
    static Clock& instance();
    static void install(Clock* clock);  // nullptr restores the real clock

protected:
    // How long a sleeper may block in real time before looking at the clock again.
    virtual int64_t realWaitSliceMs(int64_t remainingMs) const = 0;
    void notifyAdvanced();

    std::mutex mutex_;
    std::condition_variable cv_;
    uint64_t generation_ = 0;

private:
    // Held while listeners are called: removeListener waits on it for a call in flight.
    std::recursive_mutex callingMutex_;
    std::mutex listenersMutex_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

class RealClock : public Clock {
public:
    QDateTime now() const override;
    int64_t elapsedMs() const override;
    bool isReal() const override { return true; }

protected:
    int64_t realWaitSliceMs(int64_t remainingMs) const override { return remainingMs; }
};

// A clock that moves only when a test advances it.
class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));

    QDateTime now() const override;
    int64_t elapsedMs() const override;

    void advance(int64_t ms);
    void setNow(const QDateTime&
                    t);  // moves wall time; monotonic time moves by the difference when forward

protected:
    int64_t realWaitSliceMs(int64_t) const override { return 50; }

private:
    mutable std::mutex stateMutex_;
    QDateTime start_;
    int64_t offsetMs_ = 0;
};

// Convenience for code that takes the process-wide clock.
inline Clock& appClock() {
    return Clock::instance();
}
