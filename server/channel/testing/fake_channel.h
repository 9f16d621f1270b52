#pragma once
// A scripted recorder channel for the channel thread's tests. Time is a manual clock that
// the channel thread itself moves forward whenever it waits for a message and none is
// there, so a whole call runs in milliseconds and always the same way. Scripted actions
// (a ring, a key, a stop request) happen when the clock reaches their time. A wait
// without a time-out moves the clock to the next scripted action (playback reports
// come every 100 ms while audio plays), or past the limit when nothing is scripted.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "time/clock.h"
#include "velmor/velmor_client.h"

class FakeChannel {
public:
    explicit FakeChannel(ManualClock& clock) : clock_(clock) {}

    // Runs `action` on the channel thread once the clock reaches `ms`.
    void at(int64_t ms, std::function<void()> action);
    // Queues a message at that time (a shortcut for at + push).
    void at(int64_t ms, const TRecorderMessage& message);
    void push(const TRecorderMessage& message);

    // The next `times` calls of `call` ("Connect", "OffHook", ...) return `result`.
    void failNext(const QString& call, int32_t result, int times = 1);

    QStringList journal() const;

    // Moves the clock on while the thread sleeps on it, running what the script holds
    // for that time.
    void idleAdvance(int64_t ms);
    int64_t now() const { return clock_.elapsedMs(); }

    // Line and hook as the channel reports them.
    bool lineConnected = true;
    // The next this many line-state questions answer "not connected".
    int lineOffPolls = 0;
    bool offHook = false;
    // Off and on hook are confirmed by the loop messages; a dial echoes its digits.
    bool confirmHook = true;
    bool echoDial = true;
    bool reportDialDone = true;
    // Beyond this clock time the test has gone wrong: `onLimit` runs once.
    int64_t limitMs = 120 * 1000;
    std::function<void()> onLimit;

    static TRecorderMessage message(int32_t code, int32_t arg = 0);
    static TRecorderMessage key(char key);
    static TRecorderMessage callerId(const QString& number);

    // IVelmorChannelClient, called through FakeChannelClient.
    int32_t Connect(const QString& hardName, int32_t mode);
    int32_t Disconnect();
    int32_t WaitForMessage(int32_t ms);
    void CancelWait();
    int32_t PeekMessage(TRecorderMessage& message);
    int32_t Dial(const QString& number, int32_t mode);
    int32_t SendAudioData(const QByteArray& samples, int32_t flag);
    int32_t StopAudio();
    int32_t OffHook();
    int32_t OnHook();
    int32_t GetHookState(VBool& offHook);
    int32_t GetLineState(VBool& connected);
    int32_t Set(const char* call, VBool on);
    int32_t GetFormat(const char* call, WaveFormatEx& format);
    int32_t IsConnected(VBool& connected);

    WaveFormatEx playFormat = WaveFormatEx::pcmMono(11025, 8);
    WaveFormatEx recordFormat = WaveFormatEx::pcmMono(11025, 16);
    // Audio bytes sent, in order.
    QByteArray played;

private:
    int32_t result(const QString& call);  // the scripted failure, or 0
    void log(const QString& line);
    void advanceTo(int64_t ms);  // moves the clock and plays queued audio

    ManualClock& clock_;
    mutable std::recursive_mutex mutex_;
    std::deque<TRecorderMessage> queue_;
    std::multimap<int64_t, std::function<void()>> timeline_;
    std::map<QString, std::deque<int32_t>> failures_;
    QStringList journal_;
    bool connected_ = false;
    int64_t queuedAudio_ = 0;
    bool limitHit_ = false;
    bool cancelled_ = false;
};

// The channel object handed to the thread; it forwards to a FakeChannel the test keeps.
class FakeChannelClient : public IVelmorChannelClient {
public:
    explicit FakeChannelClient(std::shared_ptr<FakeChannel> f) : f_(std::move(f)) {}
    int32_t Connect(const QString& n, int32_t mode, int32_t, int32_t) override {
        return f_->Connect(n, mode);
    }
    int32_t Disconnect() override { return f_->Disconnect(); }
    int32_t WaitForMessage(int32_t ms) override { return f_->WaitForMessage(ms); }
    void CancelWait() override { f_->CancelWait(); }
    int32_t PeekMessage(TRecorderMessage& m) override { return f_->PeekMessage(m); }
    int32_t Dial(const QString& n, int32_t mode) override { return f_->Dial(n, mode); }
    int32_t SendAudioData(const QByteArray& s, int32_t flag) override {
        return f_->SendAudioData(s, flag);
    }
    int32_t StopAudio() override { return f_->StopAudio(); }
    int32_t OffHook() override { return f_->OffHook(); }
    int32_t OnHook() override { return f_->OnHook(); }
    int32_t GetHandsetState(VBool& lifted) override {
        lifted = kVFalse;
        return 0;
    }
    int32_t GetLineState(VBool& c) override { return f_->GetLineState(c); }
    int32_t GetHookState(VBool& o) override { return f_->GetHookState(o); }
    int32_t SetDTMFDetect(VBool on) override { return f_->Set("SetDTMFDetect", on); }
    int32_t SetRecordData(VBool on) override { return f_->Set("SetRecordData", on); }
    int32_t SetOutput(VBool on) override { return f_->Set("SetOutput", on); }
    int32_t GetPlayFormat(WaveFormatEx& f) override { return f_->GetFormat("GetPlayFormat", f); }
    int32_t GetRecordFormat(WaveFormatEx& f) override {
        return f_->GetFormat("GetRecordFormat", f);
    }
    int32_t IsConnected(VBool& c) override { return f_->IsConnected(c); }

private:
    std::shared_ptr<FakeChannel> f_;
};

// Hands out clients of one FakeChannel; creation can be made to fail.
class FakeBackend : public IVelmorBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeChannel> f) : f_(std::move(f)) {}
    std::unique_ptr<IVelmorClient> createClient() override { return nullptr; }
    std::unique_ptr<IVelmorChannelClient> createChannelClient() override;
    int failCreations = 0;

private:
    std::shared_ptr<FakeChannel> f_;
    std::mutex mutex_;
};
