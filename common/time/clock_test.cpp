/*
 * Runs ManualClock with threads. A sleep ends only when advances reach its deadline or its wake
 * condition holds, advance moves wall and monotonic time together, and a removed listener is
 * neither running nor called again.
 */
#include "time/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ManualClock, SleepEndsOnlyWhenAdvanced) {
    ManualClock c;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread t([&] {
        started = true;
        c.sleepFor(5000);
        done = true;
    });
    // Let the sleeper start, however loaded the machine is.
    while (!started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives the sleeper time to read the clock. If it read the clock after the first advance, its
    // deadline would be 9999 and the last advance would not end it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // One millisecond short of the deadline.
    c.advance(4999);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    c.advance(1);
    t.join();
    EXPECT_TRUE(done);
}

TEST(ManualClock, WakeConditionEndsSleepEarly) {
    ManualClock c;
    std::atomic<bool> stop{false};
    bool woke = false;
    std::thread t([&] { woke = c.sleepFor(100000, [&] { return stop.load(); }); });
    // Even if the sleeper has not begun, wake is checked first, so it still returns true.
    stop = true;
    c.interrupt();
    t.join();
    EXPECT_TRUE(woke);
}

TEST(ManualClock, WallTimeMovesWithAdvance) {
    const QDateTime start(QDate(2026, 1, 1), QTime(23, 59, 30));
    ManualClock c(start);
    c.advance(45000);
    // 23:59:30 plus 45 seconds is 00:00:15 of the next day.
    EXPECT_EQ(c.now(), QDateTime(QDate(2026, 1, 2), QTime(0, 0, 15)));
    EXPECT_EQ(c.elapsedMs(), 45000);
}

// Whoever removes a listener may then free what it uses: a call already under way on the
// advancing thread ends first, and none follows. A listener may remove itself.
TEST(ManualClock, ARemovedListenerIsNoLongerRunning) {
    ManualClock c;
    std::atomic<bool> entered{false};
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};
    const int id = c.addListener([&] {
        inside = true;
        entered = true;
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        inside = false;
    });
    std::thread mover([&] { c.advance(1); });
    while (!entered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    c.removeListener(id);
    // removeListener waited for the 50 ms call in flight on the mover thread.
    EXPECT_FALSE(inside);
    c.advance(1);
    mover.join();
    EXPECT_EQ(calls, 1);

    int selfCalls = 0;
    int self = 0;
    self = c.addListener([&] {
        ++selfCalls;
        c.removeListener(self);
    });
    c.advance(1);
    c.advance(1);
    EXPECT_EQ(selfCalls, 1);
}
