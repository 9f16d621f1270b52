#pragma once
// The sound output the voice-mail player streams into: a device opened for one format
// that plays the buffers queued on it in turn and reports each one it has finished with.
// QtAudioOutput plays on the sound card; tests put a fake in its place.

#include <QtGlobal>
#include <cstdint>
#include <functional>

#include "wave/wave_header.h"

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Whether there is a device to play on at all.
    virtual bool available() const = 0;
    // Opens the device for 16-bit PCM of this format; false when it cannot play it.
    virtual bool open(const WaveFormatEx& format) = 0;
    // Queues `size` bytes at `data` as buffer `slot` (0 or 1). The bytes stay the caller's
    // and must not change until the buffer is reported done or the device is closed.
    virtual void write(int slot, const char* data, qsizetype size) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops every queued buffer and closes the device; no report follows for them.
    virtual void close() = 0;
    // Samples played since the device was opened.
    virtual int64_t playedSamples() const = 0;
    // The volume of this output's stream: 0 silent, 1 as recorded.
    virtual void setVolume(double linear) = 0;

    // Called from the event loop, never from within a call above, when a buffer has been
    // played (its bytes are the caller's again).
    void onBufferDone(std::function<void(int slot)> done) { bufferDone_ = std::move(done); }

protected:
    std::function<void(int slot)> bufferDone_;
};
