#pragma once
// What a channel thread's test needs around it: a program built from a few lines, a
// broker that serves the thread's mailbox as the service will (recording every entry
// with the clock time it was posted), and a rig that runs one thread on a FakeChannel.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "channel/thread_mailbox.h"
#include "channel/thread_secretary.h"
#include "testing/fake_channel.h"
#include "time/clock.h"

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

struct ProgramLine {
    int32_t opcode;
    QStringList params;
    std::optional<int32_t> next;  // default: the next line, -1 after the last
    int32_t pair = -1;
    int32_t yes = -1;
    int32_t no = -1;
};

// A compiled program (count and records) from lines; line 0 should be opBegin.
QByteArray buildProgram(const std::vector<ProgramLine>& lines);

// A RIFF WAVE file of these samples (an extra chunk before "data" when `withList`).
QByteArray waveFile(const QByteArray& samples, int rate = 11025, int bits = 8,
                    bool withList = false);

struct TakenEntry {
    MailboxEntry entry;
    int64_t atMs = 0;
};

// Hooked into the mailbox while it lives: destroy it after the thread has ended (nothing
// posts any more) and before the thread, which owns the mailbox.
class TestBroker {
public:
    TestBroker(ThreadMailbox& mailbox, Clock& clock);
    ~TestBroker();

    // Writes the reply of a request; the default answers nothing.
    std::function<void(MailboxEntry&)> answer;

    std::vector<TakenEntry> entries() const;
    // True once stThreadEnd was taken, waiting up to `realMs` of real time.
    bool waitForThreadEnd(int realMs = 20000);

private:
    void serve();

    ThreadMailbox& mailbox_;
    Clock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<TakenEntry> taken_;
    bool ended_ = false;
};

// A manual clock that counts how often a sleeper looks at it, so the rig can tell that
// the thread sleeps on the clock and move the clock on for it.
class SleepTrackingClock : public ManualClock {
public:
    mutable std::atomic<uint64_t> sleepSlices{0};

protected:
    int64_t realWaitSliceMs(int64_t remainingMs) const override {
        ++sleepSlices;
        return ManualClock::realWaitSliceMs(remainingMs);
    }
};

class ChannelRig {
public:
    explicit ChannelRig(const std::vector<ProgramLine>& lines, bool phoneHandsetOn = false);
    ~ChannelRig();

    // Starts the thread; the program runs until it ends, or until the script stops it.
    // While the thread sleeps on the clock (its 5-second retries), the clock is moved on
    // for it in steps of 100 ms.
    void start();
    // Waits for the thread's last entry and joins it; false when it never came.
    bool finish();

    // Entries as "type code withCmd text" lines, in the order taken.
    QStringList lines() const;
    // Only the entries of one type.
    QStringList lines(uint8_t type) const;
    std::vector<TakenEntry> entries() const { return broker->entries(); }
    int64_t timeOf(uint8_t type, int32_t code, int nth = 0) const;

    SleepTrackingClock clock;
    std::shared_ptr<FakeChannel> channel;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<TThreadSecretary> thread;
    std::unique_ptr<TestBroker> broker;

private:
    bool started_ = false;
    std::atomic<bool> advancing_{false};
    std::thread advancer_;
};
