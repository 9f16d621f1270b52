/*
 * Stands in for a recorder channel during tests. Scripted actions sit in a multimap keyed by clock
 * milliseconds. Messages wait in a queue that PeekMessage drains, and scripted failures are queued
 * per call name and handed out first-in first-out. Each call locks one recursive mutex, so an
 * action that runs while WaitForMessage holds the lock can call push, which takes the same lock
 * again. The clock only moves forward, through advanceTo; advanceTo also drains queued audio and
 * fires onLimit once.
 */
#include "testing/fake_channel.h"

#include "velmor/velmor_types.h"

void FakeChannel::at(int64_t ms, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    timeline_.emplace(ms, std::move(action));
}

void FakeChannel::at(int64_t ms, const TRecorderMessage& message) {
    at(ms, [this, message] { push(message); });
}

void FakeChannel::push(const TRecorderMessage& message) {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
}

// failNext("Dial", r, 2) makes the next two Dial calls return r; after that Dial succeeds again.
void FakeChannel::failNext(const QString& call, int32_t result, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) {
        failures_[call].push_back(result);
    }
}

QStringList FakeChannel::journal() const {
    std::lock_guard lock(mutex_);
    return journal_;
}

TRecorderMessage FakeChannel::message(int32_t code, int32_t arg) {
    TRecorderMessage m(code, 46000.5);
    m.setArg(arg);
    return m;
}

TRecorderMessage FakeChannel::key(char k) {
    // The argument is the key's position in velmor::kDtmfKeys, or -1 when the key is not there.
    return message(RM_DTMF, static_cast<int32_t>(QByteArray(velmor::kDtmfKeys).indexOf(k)));
}

TRecorderMessage FakeChannel::callerId(const QString& number) {
    TRecorderMessage m(RM_CALLER_ID, 46000.5);
    m.setArgText32(number);
    return m;
}

// Callers hold the lock; an empty or unknown entry means success (0).
int32_t FakeChannel::result(const QString& call) {
    auto it = failures_.find(call);
    if (it == failures_.end() || it->second.empty()) {
        return 0;
    }
    const int32_t r = it->second.front();
    it->second.pop_front();
    return r;
}

void FakeChannel::log(const QString& line) {
    journal_.append(line);
}

void FakeChannel::advanceTo(int64_t ms) {
    const int64_t from = clock_.elapsedMs();
    // The clock never moves backward; a target in the past only reruns the audio and limit checks.
    if (ms > from) {
        clock_.advance(ms - from);
    }
    if (queuedAudio_ > 0) {
        // Audio drains at 11025 bytes per clock second, whatever the play format is: 100 ms takes
        // 1102 bytes, and each step reports the remainder as RM_PLAY_LEFT.
        queuedAudio_ = std::max<int64_t>(0, queuedAudio_ - (ms - from) * 11025 / 1000);
        queue_.push_back(message(RM_PLAY_LEFT, static_cast<int32_t>(queuedAudio_)));
    }
    // limitHit_ makes onLimit run at most once, even if the clock keeps moving.
    if (!limitHit_ && clock_.elapsedMs() > limitMs) {
        limitHit_ = true;
        if (onLimit) {
            onLimit();
        }
    }
}

void FakeChannel::idleAdvance(int64_t ms) {
    std::lock_guard lock(mutex_);
    advanceTo(clock_.elapsedMs() + ms);
    // Actions due at or before the new time run in time order, and those with equal times in the
    // order they were added. The loop checks the front again after each action, because an action
    // may schedule another one.
    while (!timeline_.empty() && timeline_.begin()->first <= clock_.elapsedMs()) {
        auto action = std::move(timeline_.begin()->second);
        timeline_.erase(timeline_.begin());
        action();
    }
}

int32_t FakeChannel::WaitForMessage(int32_t ms) {
    std::unique_lock lock(mutex_);
    // A waiting message returns at once without moving the clock.
    if (!queue_.empty()) {
        return 0;
    }
    // Once CancelWait was called, every later wait on an empty queue returns at once.
    if (cancelled_) {
        return velmor::kNoMessage;
    }
    // Example: limit 120000, clock 5000 and nothing scripted give ms = 115001, so the clock goes
    // to 120001 and onLimit fires; with an action at 7000 the wait is 2000.
    if (ms < 0) {
        // Playback reports pace a wait while audio plays; otherwise it lasts until the
        // next scripted action, or past the limit when there is none.
        ms = queuedAudio_ > 0 ? 100
             : timeline_.empty()
                 ? static_cast<int32_t>(std::max<int64_t>(1, limitMs + 1 - clock_.elapsedMs()))
                 : static_cast<int32_t>(
                       std::max<int64_t>(0, timeline_.begin()->first - clock_.elapsedMs()));
    }
    const int64_t until = clock_.elapsedMs() + ms;
    // The clock stops at the first action's time, not at `until`, so a scripted event ends the
    // wait early.
    if (!timeline_.empty() && timeline_.begin()->first <= until) {
        const int64_t when = timeline_.begin()->first;
        advanceTo(when);
        while (!timeline_.empty() && timeline_.begin()->first <= when) {
            auto action = std::move(timeline_.begin()->second);
            timeline_.erase(timeline_.begin());
            action();
        }
    } else {
        advanceTo(until);
    }
    // A playback report pushed by advanceTo also counts as a message here.
    return queue_.empty() ? velmor::kNoMessage : 0;
}

void FakeChannel::CancelWait() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

int32_t FakeChannel::PeekMessage(TRecorderMessage& m) {
    std::lock_guard lock(mutex_);
    // A scripted failure is returned before the queue is touched, so no message is lost.
    if (const int32_t r = result(QStringLiteral("PeekMessage"))) {
        return r;
    }
    if (queue_.empty()) {
        return velmor::kNoMessage;
    }
    m = queue_.front();
    queue_.pop_front();
    return 0;
}

int32_t FakeChannel::Connect(const QString& hardName, int32_t mode) {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("Connect %1 %2").arg(hardName).arg(mode));
    const int32_t r = result(QStringLiteral("Connect"));
    // A failed Connect leaves IsConnected reporting false.
    connected_ = r == 0;
    return r;
}

int32_t FakeChannel::Disconnect() {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("Disconnect"));
    connected_ = false;
    return 0;
}

int32_t FakeChannel::Dial(const QString& number, int32_t mode) {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("Dial %1 %2").arg(number).arg(mode));
    // A failed Dial echoes no digits and reports no dial-done.
    if (const int32_t r = result(QStringLiteral("Dial"))) {
        return r;
    }
    if (echoDial) {
        for (qsizetype i = 0; i < number.size(); ++i) {
            if (number.at(i) == QLatin1Char('F')) {
                // A flash and, at the start, its length: not reported as digits.
                const bool leading = i == 0;
                // A leading F swallows the digits after it: "F300123" echoes 1, 2, 3. An F further
                // on skips only itself.
                while (leading && i + 1 < number.size() && number.at(i + 1).isDigit()) {
                    ++i;
                }
                continue;
            }
            queue_.push_back(key(number.at(i).toLatin1()));
        }
    }
    if (reportDialDone) {
        queue_.push_back(message(RM_DIAL_DONE));
    }
    return 0;
}

int32_t FakeChannel::SendAudioData(const QByteArray& samples, int32_t flag) {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("SendAudioData %1 %2").arg(samples.size()).arg(flag));
    if (const int32_t r = result(QStringLiteral("SendAudioData"))) {
        return r;
    }
    // A failed send leaves `played` and the queued audio as they were.
    played += samples;
    queuedAudio_ += samples.size();
    return 0;
}

int32_t FakeChannel::StopAudio() {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("StopAudio"));
    // With nothing queued, advanceTo stops sending RM_PLAY_LEFT reports.
    queuedAudio_ = 0;
    return 0;
}

int32_t FakeChannel::OffHook() {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("OffHook"));
    if (const int32_t r = result(QStringLiteral("OffHook"))) {
        return r;
    }
    offHook = true;
    if (confirmHook) {
        queue_.push_back(message(RM_LOOP_CLOSED));
    }
    return 0;
}

int32_t FakeChannel::OnHook() {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("OnHook"));
    if (const int32_t r = result(QStringLiteral("OnHook"))) {
        return r;
    }
    offHook = false;
    if (confirmHook) {
        queue_.push_back(message(RM_LOOP_OPEN));
    }
    return 0;
}

int32_t FakeChannel::GetHookState(VBool& o) {
    std::lock_guard lock(mutex_);
    // The state is written even when a failure is scripted, and this call is not journaled.
    o = toVBool(offHook);
    return result(QStringLiteral("GetHookState"));
}

int32_t FakeChannel::GetLineState(VBool& c) {
    std::lock_guard lock(mutex_);
    log(QStringLiteral("GetLineState"));
    // With lineOffPolls = 2, the first two calls report not connected and the third reports
    // connected (if lineConnected).
    c = toVBool(lineConnected && lineOffPolls == 0);
    if (lineOffPolls > 0) {
        --lineOffPolls;
    }
    return result(QStringLiteral("GetLineState"));
}

int32_t FakeChannel::Set(const char* call, VBool on) {
    std::lock_guard lock(mutex_);
    const QString name = QString::fromLatin1(call);
    log(QStringLiteral("%1 %2").arg(name).arg(on));
    // Failures are scripted under the interface name the client passes, such as "SetOutput".
    return result(name);
}

int32_t FakeChannel::GetFormat(const char* call, WaveFormatEx& format) {
    std::lock_guard lock(mutex_);
    const QString name = QString::fromLatin1(call);
    // Any name other than "GetPlayFormat" returns the record format.
    format = name == QLatin1String("GetPlayFormat") ? playFormat : recordFormat;
    return result(name);
}

int32_t FakeChannel::IsConnected(VBool& c) {
    std::lock_guard lock(mutex_);
    c = toVBool(connected_);
    return 0;
}

std::unique_ptr<IVelmorChannelClient> FakeBackend::createChannelClient() {
    std::lock_guard lock(mutex_);
    // Each failed creation uses up one count; all clients that are handed out share the same
    // FakeChannel.
    if (failCreations > 0) {
        --failCreations;
        return nullptr;
    }
    return std::make_unique<FakeChannelClient>(f_);
}
