#pragma once
// Playback and recording of the editor's sound: the transport buttons' work,
// without widgets. Playback plays the selection, or from the cursor to the end,
// optionally round and round; recording writes from the cursor on, over the
// sound and past its end, or makes a new sound. While either runs the editor is
// busy and its other commands do nothing.
//
// A device that cannot be opened or stops working leaves the transport idle
// and says so.

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "audio_devices.h"
#include "loop_reader.h"
#include "sound_editor.h"

namespace sonalet::audio {

enum class AudioState { Idle = 0, Playing = 1, Paused = 2, Recording = 3 };
enum class LoopMode { Looped = 0, NotLooped = 1, Unavailable = 2 };

inline const QString kPlaybackFailed = QStringLiteral("Ошибка устройства воспроизведения звука!");
inline const QString kRecordingFailed = QStringLiteral("Ошибка устройства записи звука!");

class Transport {
public:
    Transport(SoundEditor& editor, EditorUi& ui, AudioDevices& devices);
    ~Transport();

    AudioState state() const { return state_; }
    LoopMode loopMode() const { return loopMode_; }
    int64_t playStartSample() const { return playStartSample_; }

    // Told after every change of the state, and whenever the cursor moved
    // because playing or recording stopped.
    std::function<void()> onStateChanged;
    // The playing position, every 50 ms.
    std::function<void(int64_t cursor)> onPlayPosition;
    // A recorded block was written; `firstBlock` when it made a new sound.
    std::function<void(int64_t cursor, bool firstBlock)> onRecorded;

    // "Прослушать": also resumes a pause.
    void startPlay();
    // "Пауза": pauses or resumes.
    void pauseResume();
    // "Стоп": stops playing and recording.
    void stop();
    void stopPlay();
    // "Запись": starts or stops recording.
    void toggleRecord();
    void stopRecord();

    void setLoopMode(LoopMode mode);
    // "По кругу": looped <-> not looped; nothing while unavailable.
    void toggleLoop();
    // Looping needs a selection.
    void selectionChanged(bool hasSelection);

    // The volume bar: -65535 (full) to 0 (silent).
    void setVolumeBar(int position);
    int volumeBar() const { return volumeBar_; }
    // "Разрядность записи" of a new sound: 8 or 16.
    void setRecordBits(int bits) { recordBits_ = bits == 8 ? 8 : 16; }
    int recordBits() const { return recordBits_; }

    // The position timer's work (run by its own 50-ms timer while playing).
    void tick();

    // Bytes of one recorded block: the next multiple of 1024 samples above a
    // tenth of a second.
    static int64_t recordBlockBytes(uint32_t rate, int blockAlign);

private:
    void changed();
    void outputFinished();
    void outputFailed();
    void inputData(const QByteArray& bytes);
    void inputFailed();
    bool writeBlock(const char* bytes, int64_t n);
    void retire();

    SoundEditor& editor_;
    EditorUi& ui_;
    AudioDevices& devices_;
    AudioState state_ = AudioState::Idle;
    LoopMode loopMode_ = LoopMode::Unavailable;
    int volumeBar_ = -65535;
    int recordBits_ = 16;
    QTimer timer_;

    // Playing.
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<LoopReader> reader_;
    int64_t playStartSample_ = 0;
    int64_t playLength_ = 0;  // bytes

    // Recording.
    std::unique_ptr<AudioInput> input_;
    WaveFormatEx recFormat_;
    int64_t recStartSample_ = 0;
    int64_t recTotalBytes_ = 0;
    int64_t recBlockBytes_ = 0;
    int32_t recGroup_ = -1;
    QByteArray recPending_;

    // Devices stopped from inside their own notices, freed at the next command.
    std::unique_ptr<AudioOutput> retiredOutput_;
    std::unique_ptr<AudioInput> retiredInput_;
};

}  // namespace sonalet::audio
