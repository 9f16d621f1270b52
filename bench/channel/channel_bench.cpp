// 64 channel threads answer calls on the simulated recorder at once, each playing a long
// prompt that the caller cuts short with a key, again and again. Measured: the time from
// a key reaching the recorder to the thread stopping the prompt (goal: p99 under 20 ms), and
// the processor time of the whole process, busy (goal: under 60 % of one core) and with
// every thread idle, waiting for a ring.

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "program/opcode.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kChannels = 64;

// Returns the whole process's user plus system processor time in seconds. Dividing a difference of
// two readings by the wall time between them gives the share of one core: 0.05 s over 5 s is 0.01,
// printed as 1 %.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Notes when each channel's thread starts and stops a prompt.
struct ChannelTimes {
    // Each field is written by that channel's thread through TimingClient and read by main's
    // polling loops, so every access takes this mutex.
    std::mutex mutex;
    // The moment of the latest StopAudio call on this channel.
    SteadyClock::time_point stopped{};
    int stops = 0;
    // Counts prompts begun, not audio pieces.
    int starts = 0;
};

// Wraps a recorder channel client and forwards every call unchanged. SendAudioData and StopAudio
// also note their moment and count into this channel's ChannelTimes entry.
class TimingClient : public IVelmorChannelClient {
public:
    TimingClient(std::unique_ptr<IVelmorChannelClient> inner, std::vector<ChannelTimes>& times)
        : in_(std::move(inner)), times_(times) {}
    int32_t Connect(const QString& n, int32_t m, int32_t a, int32_t b) override {
        // The slot comes from the channel name, so "CH12" gives mid(2) = "12" and index 11.
        // Connect must run before any audio call; until then index_ stays 0 and would mark channel
        // 1's entry.
        index_ = n.mid(2).toInt() - 1;
        return in_->Connect(n, m, a, b);
    }
    int32_t Disconnect() override { return in_->Disconnect(); }
    int32_t WaitForMessage(int32_t ms) override { return in_->WaitForMessage(ms); }
    void CancelWait() override { in_->CancelWait(); }
    int32_t PeekMessage(TRecorderMessage& m) override { return in_->PeekMessage(m); }
    int32_t Dial(const QString& n, int32_t m) override { return in_->Dial(n, m); }
    int32_t SendAudioData(const QByteArray& s, int32_t flag) override {
        // Only a prompt's first or only piece counts as a start, so a prompt sent in several
        // pieces adds one to starts.
        if (flag == velmor::kPieceFirst || flag == velmor::kPieceOnly) {
            std::lock_guard lock(times_[index_].mutex);
            ++times_[index_].starts;
        }
        return in_->SendAudioData(s, flag);
    }
    int32_t StopAudio() override {
        {
            std::lock_guard lock(times_[index_].mutex);
            // The stamp is taken before the call is forwarded, so the measured latency ends when
            // the thread decides to stop, not when the recorder finishes stopping.
            times_[index_].stopped = SteadyClock::now();
            ++times_[index_].stops;
        }
        return in_->StopAudio();
    }
    int32_t OffHook() override { return in_->OffHook(); }
    int32_t OnHook() override { return in_->OnHook(); }
    int32_t GetHandsetState(VBool& v) override { return in_->GetHandsetState(v); }
    int32_t GetLineState(VBool& v) override { return in_->GetLineState(v); }
    int32_t GetHookState(VBool& v) override { return in_->GetHookState(v); }
    int32_t SetDTMFDetect(VBool v) override { return in_->SetDTMFDetect(v); }
    int32_t SetRecordData(VBool v) override { return in_->SetRecordData(v); }
    int32_t SetOutput(VBool v) override { return in_->SetOutput(v); }
    int32_t GetPlayFormat(WaveFormatEx& f) override { return in_->GetPlayFormat(f); }
    int32_t GetRecordFormat(WaveFormatEx& f) override { return in_->GetRecordFormat(f); }
    int32_t IsConnected(VBool& v) override { return in_->IsConnected(v); }

private:
    std::unique_ptr<IVelmorChannelClient> in_;
    std::vector<ChannelTimes>& times_;
    int index_ = 0;
};

// Installed as the global backend, it hands out channel clients wrapped in TimingClient; plain
// clients come from the recorder unwrapped.
class TimingBackend : public IVelmorBackend {
public:
    TimingBackend(sim::SimulatedRecorder& rec, std::vector<ChannelTimes>& times)
        : rec_(rec), times_(times) {}
    std::unique_ptr<IVelmorClient> createClient() override { return rec_.createClient(); }
    std::unique_ptr<IVelmorChannelClient> createChannelClient() override {
        return std::make_unique<TimingClient>(rec_.createChannelClient(), times_);
    }

private:
    sim::SimulatedRecorder& rec_;
    std::vector<ChannelTimes>& times_;
};

// Takes a nearest-rank percentile of a sorted copy. With 1280 values and p = 0.99, 0.99 × 1279 +
// 0.5 = 1266.71 truncates to index 1266; p = 1.0 gives the maximum.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    // The optional first argument is the channel threads' message wait in ms, 100 by default.
    const uint32_t waitMessage = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 100;
    sim::SimConfig config;
    sim::SimDeviceConfig device;
    device.name = QStringLiteral("Bench");
    for (int i = 1; i <= kChannels; ++i) {
        // Hard names CH1 to CH64, the form TimingClient's Connect parses into an index.
        device.channels.append({QStringLiteral("CH%1").arg(i), QStringLiteral("Line %1").arg(i)});
    }
    config.devices.append(device);
    sim::SimulatedRecorder rec(config, appClock());
    std::vector<ChannelTimes> times(kChannels);
    TimingBackend backend(rec, times);
    // Must happen before the threads are created so their channel clients come through
    // TimingBackend.
    velmor::installBackend(&backend);

    QTemporaryDir dir;
    {
        QFile f(QDir(dir.path()).filePath("long.wav"));
        f.open(QIODevice::WriteOnly);
        // Written inside a block so the QFile is closed and flushed before any thread opens the
        // prompt.
        f.write(waveFile(QByteArray(11025 * 60, '\x80')));
    }
    // Answer, then play the prompt until a key cuts it, take the key, and play again.
    const QByteArray program = buildProgram({{opBegin, {}},
                                             {opWaitRing, {"1"}},
                                             {opPlayFile, {"long.wav"}},
                                             {opInputCount, {"k", "1", "30", ""}},
                                             {opGoto, {"L"}, std::nullopt, 1}});

    std::vector<std::unique_ptr<TThreadSecretary>> threads;
    std::vector<std::unique_ptr<TestBroker>> brokers;
    for (int i = 1; i <= kChannels; ++i) {
        auto t = std::make_unique<TThreadSecretary>(program, QStringLiteral("CH%1").arg(i), false,
                                                    true, true, true, waitMessage, 500);
        t->options().AudioDir = dir.path();
        // One broker per thread, attached to that thread's mailbox; they are cleared before the
        // threads they serve.
        brokers.push_back(std::make_unique<TestBroker>(t->mailbox(), appClock()));
        threads.push_back(std::move(t));
    }
    for (auto& t : threads) {
        t->Resume();
    }
    // Gives the threads time to connect and reach their wait for a ring before the idle
    // measurement starts.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // Idle: every thread waits for a ring.
    double cpu0 = cpuSeconds();
    auto wall0 = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idleCpu =
        (cpuSeconds() - cpu0) / std::chrono::duration<double>(SteadyClock::now() - wall0).count();

    for (int i = 1; i <= kChannels; ++i) {
        // Caller numbers are "100" followed by the channel number, so CH7 is rung from "1007".
        rec.ring(QStringLiteral("CH%1").arg(i), QStringLiteral("100%1").arg(i), 0);
    }
    // True once every channel has begun at least `round` prompts.
    auto allPlaying = [&](int round) {
        for (auto& t : times) {
            std::lock_guard lock(t.mutex);
            if (t.starts < round) {
                return false;
            }
        }
        return true;
    };
    // Keys are sent only after every channel's first prompt is playing, so each one cuts a prompt
    // rather than arriving early.
    while (!allPlaying(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Busy: keys at random moments on random channels, one outstanding per channel.
    std::mt19937 random(7);
    std::vector<double> latencies;
    cpu0 = cpuSeconds();
    wall0 = SteadyClock::now();
    const int rounds = 20;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<int> order(kChannels);
        for (int i = 0; i < kChannels; ++i) {
            order[i] = i;
        }
        std::shuffle(order.begin(), order.end(), random);
        std::vector<SteadyClock::time_point> pressed(kChannels);
        for (int i : order) {
            // Waits 0 to 3999 µs before each key, so one round of 64 keys spreads over at most
            // about 256 ms.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            pressed[i] = SteadyClock::now();
            // Order entries are 0-based, while channel names start at CH1.
            rec.keys(QStringLiteral("CH%1").arg(i + 1), QStringLiteral("5"));
        }
        for (int i = 0; i < kChannels; ++i) {
            for (;;) {
                {
                    std::lock_guard lock(times[i].mutex);
                    // Round r is done on a channel once it has at least r stops and more than r
                    // starts. The key stopped the prompt, and the program's goto started the next
                    // one, so the next round's key again finds it playing. Round 1: starts goes
                    // from 1 to 2 and stops from 0 to 1.
                    if (times[i].stops >= round && times[i].starts > round) {
                        latencies.push_back(
                            std::chrono::duration<double, std::milli>(times[i].stopped - pressed[i])
                                .count());
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // The busy share covers all 20 rounds, which yield 20 × 64 = 1280 latencies.
    const double busyCpu =
        (cpuSeconds() - cpu0) / std::chrono::duration<double>(SteadyClock::now() - wall0).count();

    // Every thread is asked to terminate before any is waited for, so they wind down together
    // instead of one after another.
    for (auto& t : threads) {
        t->Terminate();
    }
    for (auto& t : threads) {
        t->WaitFor();
    }
    brokers.clear();
    threads.clear();
    // The backend is removed only after the threads and their clients are gone, since those
    // clients refer to `times` through it.
    velmor::installBackend(nullptr);

    std::printf("channels: %d, keys: %zu\n", kChannels, latencies.size());
    std::printf("key to stop of audio: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                percentile(latencies, 1.0));
    std::printf("cpu, all threads waiting for a ring: %.1f %% of one core\n", idleCpu * 100);
    std::printf("cpu, all calls playing and taking keys: %.1f %% of one core (goal < 60 %%)\n",
                busyCpu * 100);
    return 0;
}
