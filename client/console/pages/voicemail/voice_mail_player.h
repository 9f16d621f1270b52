#pragma once
// The voice-mail player: streams one message from the service in chunks (request 29) into
// an AudioOutput with two buffers that take turns, while one plays the other is refilled.
// Each buffer passes the automatic gain control on its way. Playback can pause, stop, and
// restart at another place.
//
// Chunk requests wait as every request does, with the event loop running: a stop, a close
// or a finished buffer can come in meanwhile. Every start and stop moves the playback
// generation on, and after every wait the player goes on only when the generation is the
// one it began with; a buffer is written only while it is the player's and not queued.

#include <QByteArray>
#include <QObject>
#include <array>
#include <cstdint>
#include <vector>

#include "audio/gain_control.h"
#include "audio_output.h"
#include "vcmail_requests.h"

class ConsoleSession;

class VoiceMailPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped = 0, Playing = 1, Paused = 2 };

    static constexpr int32_t kChunkBytes = 16384;
    static constexpr int32_t kLookAheadBytes = 2 * GainControl::kWindow;
    // A chunk request waits this long; the player does not keep a user waiting longer.
    static constexpr int64_t kChunkLimitMs = 990;
    // The gain limit at start: "+15 дБ", the service's own.
    static constexpr double kDefaultMaxGainDb = 15;

    VoiceMailPlayer(ConsoleSession& session, AudioOutput* output, QObject* parent = nullptr);
    ~VoiceMailPlayer() override;

    // Replaces the sound output (playback stops first).
    void setOutput(AudioOutput* output);
    AudioOutput* output() const { return output_; }

    // Plays message `code` from its start.
    void play(int32_t code);
    // Starts playing PlayMailCode from PlayOffset, or resumes when paused.
    void StartPlayback();
    // Stops, closes the output and frees the buffers; `reset` also asks the position back to 0.
    void StopPlayback(bool reset);
    // Pauses when playing, resumes when paused.
    void PausePlayback();
    // Restarts playback at `sample` while playing or paused (not while a request is outstanding).
    void seek(int64_t sample);

    State state() const { return state_; }
    // A start is waiting for its first chunks.
    bool starting() const { return starting_; }
    // A chunk request is outstanding (its reply may have come but not been taken up yet).
    bool fetching() const { return fetching_; }
    int32_t mailCode() const { return PlayMailCode; }
    // The sample being played, counted from the start of the message.
    int64_t position() const;
    // The message's samples, known once playback has started.
    int64_t length() const { return length_; }
    int sampleRate() const { return static_cast<int>(PlayFormat.nSamplesPerSec); }

    // The gain limit in dB; 0 switches the gain control off. Applies from the next buffer.
    void setMaxGainDb(double db);
    void setVolume(double linear);

signals:
    // Buffers are queued; `length` samples in all.
    void started(qint64 length);
    void stopped(bool reset);
    // The last buffer of the message has been played.
    void ended();
    // A chunk request failed: playback has stopped and the failure was shown.
    void failed();
    // The service now counts the message as listened to.
    void listened();

private:
    enum class Fetch { Ok, Failed, Abandoned };
    struct Buffer {
        QByteArray bytes;  // allocated once per playback, with room for any later chunk
        qsizetype length = 0;
        bool last = false;      // holds the end of the message
        bool queued = false;    // the output has it
        bool returned = false;  // played and not yet taken up (refilled or ended)
    };

    Fetch fetchChunk(int32_t wanted, uint64_t generation, QByteArray& reply, vcmail::Chunk& chunk);
    static bool playable(const WaveFormatEx& f);
    void allocate(Buffer& b, const vcmail::Chunk& chunk);
    void fill(Buffer& b, const vcmail::Chunk& chunk);
    void applyGain(Buffer& b, bool firstBlock);
    void queue(int slot);
    void onBufferDone(int slot);
    void takeUp(int slot);
    void refill(int slot);

    ConsoleSession& session_;
    AudioOutput* output_ = nullptr;
    GainControl gain_{GainControl::maxGainForDb(kDefaultMaxGainDb)};

    State state_ = State::Stopped;
    bool starting_ = false;
    bool fetching_ = false;
    uint64_t generation_ = 0;

    int32_t PlayMailCode = 0;
    int32_t PlayOffset = 0;  // byte offset of the next chunk to fetch
    bool PlayLastChunk = false;
    int64_t PlaySeekBase = 0;
    int64_t SilenceSamples = 0;  // silence played because data came too late
    WaveFormatEx PlayFormat;
    int64_t length_ = 0;
    std::array<Buffer, 2> buffers_;
    std::vector<int16_t> samples_;  // the gain control's working copy of one buffer
};
