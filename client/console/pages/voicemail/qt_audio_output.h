#pragma once
// AudioOutput on the sound card through Qt Multimedia: a QAudioSink in push mode that is
// fed from the queued buffers as it has room. A buffer is done once the sink has taken all
// of its bytes; the sink's own buffer then still plays them while the next one is fed.

#include <QAudioSink>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

#include "audio_output.h"

class QtAudioOutput : public QObject, public AudioOutput {
    Q_OBJECT
public:
    explicit QtAudioOutput(QObject* parent = nullptr);
    ~QtAudioOutput() override;

    bool available() const override;
    bool open(const WaveFormatEx& format) override;
    void write(int slot, const char* data, qsizetype size) override;
    void pause() override;
    void resume() override;
    void close() override;
    int64_t playedSamples() const override;
    void setVolume(double linear) override;

private:
    struct Queued {
        int slot;
        const char* data;
        qsizetype size;
        qsizetype fed;
    };
    void feed();

    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    std::deque<Queued> queue_;
    QTimer feeder_;
    double volume_ = 1.0;
    int sampleRate_ = 0;
    int blockAlign_ = 2;
    uint64_t epoch_ = 0;  // moves on at every close: reports of dropped buffers are void
};
