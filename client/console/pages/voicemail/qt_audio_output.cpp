/*
 * Plays queued PCM buffers on the default output device through a QAudioSink in push mode. open
 * builds a 16-bit format from the wave header and starts the sink. write only appends to a queue
 * and asks for a feed. feed runs from a 10 ms timer and from those queued calls, and copies whole
 * frames into the sink as it has room. Once the front buffer has been taken entirely, it is popped
 * and its slot is reported later from the event loop, unless close has moved the epoch on in
 * between.
 */
#include "qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>
#include <QPointer>

namespace {
// How often the sink is fed; its own buffer holds far more than this.
constexpr int kFeedMs = 10;
}  // namespace

QtAudioOutput::QtAudioOutput(QObject* parent) : QObject(parent) {
    feeder_.setInterval(kFeedMs);
    connect(&feeder_, &QTimer::timeout, this, &QtAudioOutput::feed);
}

QtAudioOutput::~QtAudioOutput() {
    close();
}

bool QtAudioOutput::available() const {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool QtAudioOutput::open(const WaveFormatEx& format) {
    // Closing first drops any earlier sink and queue, so a failed open leaves the output closed.
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat f;
    f.setSampleRate(static_cast<int>(format.nSamplesPerSec));
    f.setChannelCount(format.nChannels);
    f.setSampleFormat(QAudioFormat::Int16);
    // A header with a zero rate or zero channels gives an invalid format and fails here.
    if (device.isNull() || !f.isValid() || !device.isFormatSupported(f)) {
        return false;
    }
    sink_ = std::make_unique<QAudioSink>(device, f);
    // A volume set while closed carries over to the new sink.
    sink_->setVolume(volume_);
    io_ = sink_->start();
    if (!io_) {
        sink_.reset();
        return false;
    }
    sampleRate_ = f.sampleRate();
    blockAlign_ = f.bytesPerFrame();
    feeder_.start();
    return true;
}

void QtAudioOutput::write(int slot, const char* data, qsizetype size) {
    queue_.push_back({slot, data, size, 0});
    // Feeds at once from the event loop instead of waiting up to kFeedMs for the timer.
    QMetaObject::invokeMethod(this, &QtAudioOutput::feed, Qt::QueuedConnection);
}

void QtAudioOutput::feed() {
    while (io_ && !queue_.empty()) {
        Queued& q = queue_.front();
        if (q.fed < q.size) {
            // Rounds the free room down to whole frames. With 4-byte frames and 1023 bytes free,
            // 1020 are written.
            const qsizetype room = sink_->bytesFree() / blockAlign_ * blockAlign_;
            const qsizetype n = std::min(room, q.size - q.fed);
            const qint64 written = n > 0 ? io_->write(q.data + q.fed, n) : 0;
            // With no room or a failed write, the buffer stays at the front for the next tick.
            if (written <= 0) {
                return;
            }
            q.fed += written;
            if (q.fed < q.size) {
                return;
            }
        }
        const int slot = q.slot;
        queue_.pop_front();
        // A report queued before close or destruction is dropped rather than naming a buffer the
        // caller already has back.
        const uint64_t epoch = epoch_;
        QPointer<QtAudioOutput> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, epoch, slot] {
                if (self && self->epoch_ == epoch && self->bufferDone_) {
                    self->bufferDone_(slot);
                }
            },
            Qt::QueuedConnection);
    }
}

void QtAudioOutput::pause() {
    if (sink_) {
        sink_->suspend();
    }
}

void QtAudioOutput::resume() {
    if (sink_) {
        sink_->resume();
    }
}

void QtAudioOutput::close() {
    // Bumping the epoch first voids reports already queued. Clearing the queue means feed never
    // reads the caller's bytes again.
    ++epoch_;
    feeder_.stop();
    queue_.clear();
    io_ = nullptr;
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
}

int64_t QtAudioOutput::playedSamples() const {
    // At 8000 Hz, 250000 processed microseconds give 250000 * 8000 / 1000000 = 2000 samples.
    return sink_ ? sink_->processedUSecs() * sampleRate_ / 1000000 : 0;
}

void QtAudioOutput::setVolume(double linear) {
    volume_ = linear;
    if (sink_) {
        sink_->setVolume(linear);
    }
}
