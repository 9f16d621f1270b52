// The editor's sound devices over Qt Multimedia: the default output pulls the
// sound through a small QIODevice; the default input pushes what it records.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include "audio_devices.h"

namespace sonalet::audio {

namespace {

// The format is always mono. 8-bit formats map to unsigned 8-bit samples, and every other width
// maps to signed 16-bit.
QAudioFormat toQt(const WaveFormatEx& f) {
    QAudioFormat q;
    q.setSampleRate(static_cast<int>(f.nSamplesPerSec));
    q.setChannelCount(1);
    q.setSampleFormat(f.wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

// The sound as the sink reads it.
class SourceDevice : public QIODevice {
public:
    // The device keeps only a pointer to the source, so the source must outlive every read the
    // sink makes through it.
    explicit SourceDevice(PlaybackSource* source) : source_(source) {}
    bool isSequential() const override { return true; }
    bool atEnd() const override { return ended_; }
    // It reports a fixed 64 KiB until the source runs dry, which keeps the sink pulling. After the
    // end it reports nothing.
    qint64 bytesAvailable() const override { return ended_ ? 0 : 1 << 16; }

protected:
    // The end is marked as soon as the source returns no bytes. The sink's next idle notice then
    // counts as the sound finishing rather than as an underrun.
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = source_->read(data, max);
        ended_ = n == 0;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PlaybackSource* source_;
    bool ended_ = false;
};

class QtOutput : public AudioOutput {
public:
    // Returns false, without creating a sink, when there is no default output or it cannot take
    // the format.
    bool start(const WaveFormatEx& format, PlaybackSource* source) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const QAudioFormat q = toQt(format);
        if (device.isNull() || !device.isFormatSupported(q)) {
            return false;
        }
        // The rate is kept for playedSamples, which turns the sink's processed time into samples.
        rate_ = format.nSamplesPerSec;
        sink_ = std::make_unique<QAudioSink>(device, q);
        sink_->setVolume(volume_);
        device_ = std::make_unique<SourceDevice>(source);
        device_->open(QIODevice::ReadOnly);
        // Idle with the source at its end means the sound finished; idle without it is ignored.
        // Stopped with any error other than an underrun is reported as a failure.
        state_ = QObject::connect(sink_.get(), &QAudioSink::stateChanged, [this](QAudio::State s) {
            if (s == QAudio::IdleState && device_->atEnd() && onFinished) {
                onFinished();
            } else if (s == QAudio::StoppedState && sink_->error() != QAudio::NoError &&
                       sink_->error() != QAudio::UnderrunError && onFailed) {
                onFailed();
            }
        });
        sink_->start(device_.get());
        // Starting can fail at once, so a sink that is already stopped or has an error counts as
        // failure.
        return sink_->error() == QAudio::NoError && sink_->state() != QAudio::StoppedState;
    }
    void suspend() override {
        if (sink_) {
            sink_->suspend();
        }
    }
    void resume() override {
        if (sink_) {
            sink_->resume();
        }
    }
    void stop() override {
        if (sink_) {
            // The connection is dropped before stopping, so the Stopped state that the stop itself
            // causes raises neither notice.
            QObject::disconnect(state_);
            sink_->stop();
        }
    }
    int64_t playedSamples() const override {
        if (!sink_) {
            return -1;
        }
        // Multiplying before dividing keeps the whole-sample result exact: 500000 µs at 11025 Hz
        // gives 5512.
        return sink_->processedUSecs() * static_cast<int64_t>(rate_) / 1000000;
    }
    void setVolume(double volume) override {
        // The volume is remembered so that a sink created later by start gets it too.
        volume_ = volume;
        if (sink_) {
            sink_->setVolume(volume);
        }
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<SourceDevice> device_;
    QMetaObject::Connection state_;
    uint32_t rate_ = 0;
    double volume_ = 1;
};

class QtInput : public AudioInput {
public:
    bool start(const WaveFormatEx& format) override {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        const QAudioFormat q = toQt(format);
        // Returns false, without creating a source, when there is no default input or it cannot
        // take the format.
        if (device.isNull() || !device.isFormatSupported(q)) {
            return false;
        }
        source_ = std::make_unique<QAudioSource>(device, q);
        state_ =
            QObject::connect(source_.get(), &QAudioSource::stateChanged, [this](QAudio::State s) {
                if (s == QAudio::StoppedState && source_->error() != QAudio::NoError && onFailed) {
                    onFailed();
                }
            });
        QIODevice* io = source_->start();
        if (io == nullptr || source_->error() != QAudio::NoError) {
            return false;
        }
        // The source object is the connection's context, so the handler is dropped together with
        // the source. Each notice drains everything buffered and passes on only non-empty reads.
        data_ = QObject::connect(io, &QIODevice::readyRead, source_.get(), [this, io] {
            const QByteArray bytes = io->readAll();
            if (!bytes.isEmpty() && onData) {
                onData(bytes);
            }
        });
        return true;
    }
    void stop() override {
        if (source_) {
            // Both connections are dropped first, so the stop neither reports a failure nor
            // delivers late data.
            QObject::disconnect(state_);
            QObject::disconnect(data_);
            source_->stop();
        }
    }

private:
    std::unique_ptr<QAudioSource> source_;
    QMetaObject::Connection state_;
    QMetaObject::Connection data_;
};

class QtDevices : public AudioDevices {
public:
    std::unique_ptr<AudioOutput> makeOutput() override { return std::make_unique<QtOutput>(); }
    std::unique_ptr<AudioInput> makeInput() override { return std::make_unique<QtInput>(); }
};

}  // namespace

std::unique_ptr<AudioDevices> makeQtAudioDevices() {
    return std::make_unique<QtDevices>();
}

}  // namespace sonalet::audio
