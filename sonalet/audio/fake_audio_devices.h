/*
 * Test doubles for the sound devices: FakeDevices makes FakeOutput and FakeInput objects and keeps
 * raw pointers to the last ones made, so a test reaches them after the code under test owns them.
 * The fakes record calls in public fields; the test pulls bytes through an output's source or
 * feeds an input's onData.
 */
#pragma once
// Sound devices for the tests: the test pulls what an output plays, says how far
// it has played, feeds an input and makes either fail.

#include <QByteArray>
#include <vector>

#include "audio_devices.h"

namespace sonalet::audio::testing {

class FakeOutput : public AudioOutput {
public:
    bool opens = true;
    bool started = false;
    bool suspended = false;
    bool stopped = false;
    double volume = -1;
    int64_t played = 0;
    PlaybackSource* source = nullptr;
    WaveFormatEx format;

    bool start(const WaveFormatEx& f, PlaybackSource* s) override {
        format = f;
        source = s;
        // A refused start leaves `started` false, though format and source are still recorded.
        started = opens;
        return opens;
    }
    void suspend() override { suspended = true; }
    void resume() override { suspended = false; }
    void stop() override { stopped = true; }
    int64_t playedSamples() const override { return played; }
    void setVolume(double v) override { volume = v; }

    // What the device would ask for next, `n` bytes.
    QByteArray pull(int64_t n) {
        // Sized to n, then cut to what the source returned, so an ended source gives an empty
        // array; start must have set `source` first.
        QByteArray out(n, '\0');
        out.resize(source->read(out.data(), n));
        return out;
    }
};

class FakeInput : public AudioInput {
public:
    bool opens = true;
    bool stopped = false;
    WaveFormatEx format;
    bool start(const WaveFormatEx& f) override {
        format = f;
        return opens;
    }
    void stop() override { stopped = true; }
    void feed(const QByteArray& bytes) { onData(bytes); }
};

class FakeDevices : public AudioDevices {
public:
    bool outputsOpen = true;
    bool inputsOpen = true;
    // These point into objects the returned unique_ptr owns and dangle once they are destroyed.
    FakeOutput* lastOutput = nullptr;
    FakeInput* lastInput = nullptr;

    std::unique_ptr<AudioOutput> makeOutput() override {
        auto o = std::make_unique<FakeOutput>();
        o->opens = outputsOpen;
        lastOutput = o.get();
        return o;
    }
    std::unique_ptr<AudioInput> makeInput() override {
        auto i = std::make_unique<FakeInput>();
        i->opens = inputsOpen;
        lastInput = i.get();
        return i;
    }
};

}  // namespace sonalet::audio::testing
