/*
 * Builds the fixtures for a channel thread's tests and runs one thread against a FakeChannel.
 * buildProgram packs ProgramLine rows into a compiled program, and waveFile assembles a RIFF WAVE
 * image from raw samples. TestBroker hooks the thread's mailbox and serves each entry on the
 * posting thread, keeping a copy with the manual clock time. ChannelRig installs the clock and
 * fake backend, creates the thread and broker, and starts a helper thread that moves the clock on
 * while the channel thread sleeps on it. Calls go construct, start, finish, then the query
 * methods; the destructor also stops and joins whatever is still running.
 */
#include "testing/channel_rig.h"

#include "channel/mailbox_codes.h"
#include "program/stored_command.h"
#include "wire/byte_io.h"

QByteArray buildProgram(const std::vector<ProgramLine>& lines) {
    std::vector<TStoredCommand> cmds;
    const int32_t n = static_cast<int32_t>(lines.size());
    for (int32_t i = 0; i < n; ++i) {
        const ProgramLine& l = lines[i];
        TStoredCommand c = newStoredCommand(l.opcode);
        // Only the first four params are kept, and they go to 1-based parameter slots, so
        // params[0] becomes parameter 1.
        for (int p = 0; p < l.params.size() && p < 4; ++p) {
            c.setParamText(p + 1, l.params[p]);
        }
        c.NextIndex = l.next.value_or(i + 1 < n ? i + 1 : -1);
        c.PairIndex = l.pair;
        c.YesIndex = l.yes;
        c.NoIndex = l.no;
        cmds.push_back(c);
    }
    return packCommands(cmds);
}

QByteArray waveFile(const QByteArray& samples, int rate, int bits, bool withList) {
    const TWaveHeader header =
        TWaveHeader::forData(WaveFormatEx::pcmMono(rate, static_cast<uint16_t>(bits)), 0);
    // Only the format chunk's payload is cut out of the serialized header, so its length is
    // whatever the header class writes.
    const QByteArray format = header.toBytes().mid(wave::kFormatOffset, wave::kFormatSize);
    QByteArray body = "WAVE";
    body += "fmt ";
    QByteArray size(4, '\0');
    // The same 4-byte buffer is overwritten for each chunk size before it is appended.
    wire::putI32(size, 0, format.size());
    body += size + format;
    if (withList) {
        body += QByteArray("LIST\x05\0\0\0INFO!\0", 14);  // odd size, padded
    }
    wire::putI32(size, 0, static_cast<int32_t>(samples.size()));
    body += "data" + size + samples;
    // The RIFF size counts everything from "WAVE" on, but not "RIFF" or this size field.
    wire::putI32(size, 0, static_cast<int32_t>(body.size()));
    return "RIFF" + size + body;
}

TestBroker::TestBroker(ThreadMailbox& mailbox, Clock& clock) : mailbox_(mailbox), clock_(clock) {
    mailbox_.setWakeHandler([this] { serve(); });
}

TestBroker::~TestBroker() {
    mailbox_.setWakeHandler({});
}

// Runs on the posting thread right after each post, so every entry is taken at the clock
// time it was posted and every request is answered before the thread goes on.
void TestBroker::serve() {
    // If the slot is already free there is nothing to record or release.
    if (!mailbox_.isPending()) {
        return;
    }
    // The entry and time are copied before release, so reply fields written below never show in
    // the recorded copy.
    const TakenEntry t{mailbox_.entry(), clock_.elapsedMs()};
    std::function<void(MailboxEntry&)> reply;
    {
        std::lock_guard lock(mutex_);
        taken_.push_back(t);
        // The handler is copied under the broker's lock, so a test can replace `answer` from
        // another thread.
        reply = answer;
    }
    mailbox_.release([&](MailboxEntry& e) {
        // Only entries of type mtThread get a reply; any other entry is freed unchanged.
        if (reply && e.MsgType == mtThread) {
            reply(e);
        }
    });
    if (t.entry.MsgType == mtThread && t.entry.MsgCode == stThreadEnd) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        cv_.notify_all();
    }
}

std::vector<TakenEntry> TestBroker::entries() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

bool TestBroker::waitForThreadEnd(int realMs) {
    std::unique_lock lock(mutex_);
    // realMs is wall-clock time, not the manual clock.
    return cv_.wait_for(lock, std::chrono::milliseconds(realMs), [this] { return ended_; });
}

ChannelRig::ChannelRig(const std::vector<ProgramLine>& lines, bool phoneHandsetOn)
    : channel(std::make_shared<FakeChannel>(clock)),
      backend(std::make_unique<FakeBackend>(channel)) {
    // The clock and backend are installed before the thread is created, so the thread picks them
    // up.
    Clock::install(&clock);
    velmor::installBackend(backend.get());
    thread = std::make_unique<TThreadSecretary>(buildProgram(lines), QStringLiteral("CH1"), false,
                                                true, true, true, 100, 500);
    thread->options().PhoneHandsetOn = phoneHandsetOn;
    broker = std::make_unique<TestBroker>(thread->mailbox(), clock);
    // Passing the fake channel's time limit stops the program instead of letting a test run
    // without end.
    channel->onLimit = [this] { thread->Terminate(); };
}

ChannelRig::~ChannelRig() {
    if (thread) {
        // This only requests a stop; the thread posts its end entries itself.
        thread->Terminate();
    }
    if (started_) {
        finish();
    }
    // The helper loop sees this on its next 100 µs tick and exits.
    advancing_ = false;
    if (advancer_.joinable()) {
        advancer_.join();
    }
    // The broker is wired into the thread's mailbox: once the thread has ended (nothing
    // posts any more), it is unhooked while the mailbox still exists.
    if (thread) {
        thread->WaitFor();
    }
    // The broker must go before the thread that owns the mailbox it unhooks.
    broker.reset();
    thread.reset();
    velmor::installBackend(nullptr);
    Clock::install(nullptr);
}

void ChannelRig::start() {
    started_ = true;
    thread->Resume();
    advancing_ = true;
    // The clock moves only when the channel thread has looked at it in a sleep since the last
    // tick, so a thread that is busy or blocked elsewhere never sees time jump.
    advancer_ = std::thread([this] {
        uint64_t seen = 0;
        while (advancing_) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            const uint64_t now = clock.sleepSlices;
            if (now != seen) {
                seen = now;
                channel->idleAdvance(100);
            }
        }
    });
}

bool ChannelRig::finish() {
    const bool ended = broker->waitForThreadEnd();
    if (ended) {
        // The thread is joined only once its end entry came; joining otherwise could block for
        // good.
        thread->WaitFor();
    }
    return ended;
}

QStringList ChannelRig::lines() const {
    QStringList out;
    for (const TakenEntry& t : broker->entries()) {
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(t.entry.MsgType)
                   .arg(t.entry.MsgCode)
                   .arg(t.entry.MsgWithCmd)
                   .arg(t.entry.MsgParam);
    }
    return out;
}

QStringList ChannelRig::lines(uint8_t type) const {
    QStringList out;
    for (const TakenEntry& t : broker->entries()) {
        if (t.entry.MsgType == type) {
            out << QStringLiteral("%1 %2 %3")
                       .arg(t.entry.MsgCode)
                       .arg(t.entry.MsgWithCmd)
                       .arg(t.entry.MsgParam);
        }
    }
    return out;
}

int64_t ChannelRig::timeOf(uint8_t type, int32_t code, int nth) const {
    for (const TakenEntry& t : broker->entries()) {
        // nth counts matches down, so nth = 1 returns the time of the second matching entry; -1
        // means fewer matches were taken.
        if (t.entry.MsgType == type && t.entry.MsgCode == code && nth-- == 0) {
            return t.atMs;
        }
    }
    return -1;
}
