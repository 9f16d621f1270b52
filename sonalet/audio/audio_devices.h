#pragma once
// The sound output and input the editor plays and records through: a small
// interface, implemented over Qt Multimedia and replaced by the tests.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>

#include "wave/wave_header.h"

namespace sonalet::audio {

// Where an output takes its bytes from, as the device asks for them.
class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;
    // Up to `max` bytes; 0 once the sound has ended.
    virtual int64_t read(char* out, int64_t max) = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Told once the source has ended and everything was played.
    std::function<void()> onFinished;
    // Told when the device stops working while it plays.
    std::function<void()> onFailed;

    // Opens the default output for mono PCM in `format` and starts pulling
    // from `source`; false when the device cannot be opened.
    virtual bool start(const WaveFormatEx& format, PlaybackSource* source) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // Samples played since start, or -1 when the device cannot say.
    virtual int64_t playedSamples() const = 0;
    // 0 (silent) to 1 (full).
    virtual void setVolume(double volume) = 0;
};

class AudioInput {
public:
    virtual ~AudioInput() = default;
    // Bytes recorded, as they come.
    std::function<void(const QByteArray&)> onData;
    std::function<void()> onFailed;

    // Opens the default input for mono PCM in `format` and starts recording;
    // false when the device cannot be opened.
    virtual bool start(const WaveFormatEx& format) = 0;
    virtual void stop() = 0;
};

class AudioDevices {
public:
    virtual ~AudioDevices() = default;
    virtual std::unique_ptr<AudioOutput> makeOutput() = 0;
    virtual std::unique_ptr<AudioInput> makeInput() = 0;
};

// The devices of Qt Multimedia.
std::unique_ptr<AudioDevices> makeQtAudioDevices();

}  // namespace sonalet::audio
