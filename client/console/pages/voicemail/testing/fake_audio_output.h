#pragma once
// An AudioOutput for tests: it keeps what is queued, plays a buffer when the test says so
// (or at once from the event loop with `autoPlay`), reports it done as a device would, and
// notes every byte played and any buffer whose bytes changed while it was queued.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "audio_output.h"

class FakeAudioOutput : public QObject, public AudioOutput {
public:
    bool hasDevice = true;
    bool openFails = false;
    bool autoPlay = false;
    // With autoPlay, no buffer is played while this holds: a real device plays far slower
    // than chunks arrive, so a refill is always there before the other buffer has played.
    std::function<bool()> busy;

    bool isOpen = false;
    bool paused = false;
    int opens = 0;
    WaveFormatEx format;
    double volume = 1.0;
    QByteArray played;             // every buffer played, in order
    std::vector<int> slotsPlayed;  // their slots
    int changedWhileQueued = 0;    // buffers rewritten before they were played

    bool available() const override { return hasDevice; }
    bool open(const WaveFormatEx& f) override {
        close();
        ++opens;
        format = f;
        playedSinceOpen_ = 0;
        isOpen = !openFails;
        paused = false;
        return isOpen;
    }
    void write(int slot, const char* data, qsizetype size) override {
        queue_.push_back({slot, data, QByteArray(data, size)});
        if (autoPlay) {
            schedule();
        }
    }
    void pause() override { paused = true; }
    void resume() override {
        paused = false;
        if (autoPlay) {
            schedule();
        }
    }
    void close() override {
        ++epoch_;
        queue_.clear();
        isOpen = false;
    }
    int64_t playedSamples() const override {
        return format.nBlockAlign ? playedSinceOpen_ / format.nBlockAlign : 0;
    }
    void setVolume(double linear) override { volume = linear; }

    qsizetype queued() const { return static_cast<qsizetype>(queue_.size()); }
    // Plays the oldest queued buffer and reports it from the event loop; false when none.
    // With autoPlay the next one plays once the report has been handled.
    bool playNext() {
        if (queue_.empty() || !isOpen) {
            return false;
        }
        const Queued q = queue_.front();
        queue_.pop_front();
        if (std::memcmp(q.data, q.copy.constData(), static_cast<size_t>(q.copy.size())) != 0) {
            ++changedWhileQueued;
        }
        played += q.copy;
        playedSinceOpen_ += q.copy.size();
        slotsPlayed.push_back(q.slot);
        const uint64_t epoch = epoch_;
        QPointer<FakeAudioOutput> self(this);
        QTimer::singleShot(0, this, [self, epoch, slot = q.slot] {
            if (self && self->epoch_ == epoch && self->bufferDone_) {
                self->bufferDone_(slot);
            }
            if (self && self->autoPlay && !self->queue_.empty()) {
                self->schedule();
            }
        });
        return true;
    }

private:
    struct Queued {
        int slot;
        const char* data;
        QByteArray copy;
    };
    // One play at a time is scheduled; it waits while `busy` holds.
    void schedule() {
        if (scheduled_) {
            return;
        }
        scheduled_ = true;
        QPointer<FakeAudioOutput> self(this);
        QTimer::singleShot(busy && busy() ? 1 : 0, this, [self] {
            if (!self) {
                return;
            }
            self->scheduled_ = false;
            if (self->paused) {
                return;
            }
            if (self->busy && self->busy()) {
                self->schedule();
            } else {
                self->playNext();
            }
        });
    }

    std::deque<Queued> queue_;
    int64_t playedSinceOpen_ = 0;
    bool scheduled_ = false;
    uint64_t epoch_ = 0;
};
