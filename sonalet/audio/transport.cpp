/*
 * Drives playback and recording for the editor through AudioDevices, with state_ as the switch
 * every command checks first. Playback builds a LoopReader over the chosen byte range and gives it
 * to a fresh AudioOutput; a 50 ms timer then turns the device's played samples into cursor
 * positions. Recording gathers device data in recPending_ and writes it in whole blocks through
 * overwriteAndExtend, all under one change group. Devices call back into the transport, so
 * stopping retires a device and frees it at the next start rather than at once.
 */
#include "transport.h"

#include <algorithm>

namespace sonalet::audio {

Transport::Transport(SoundEditor& editor, EditorUi& ui, AudioDevices& devices)
    : editor_(editor), ui_(ui), devices_(devices) {
    // The timer runs only between startPlay and stopPlay; tick also ignores it in any other state.
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

Transport::~Transport() {
    if (output_) {
        output_->stop();
    }
    if (input_) {
        input_->stop();
    }
}

// Worked example at 11025 Hz: a tenth is 1102.5, which rounds to 1102 (even). 1102 >> 10 is 1, so
// the block is 2 × 1024 samples, or 2048 bytes at one byte a sample. A tenth of exactly 1024
// (10240 Hz) still moves up, to 2048 samples.
int64_t Transport::recordBlockBytes(uint32_t rate, int blockAlign) {
    // Round(rate x 0.1), halves to even.
    int64_t tenth = rate / 10;
    const int64_t r = rate % 10;
    if (r > 5 || (r == 5 && (tenth & 1) != 0)) {
        ++tenth;
    }
    return ((tenth >> 10) + 1) * 1024 * std::max(blockAlign, 1);
}

void Transport::changed() {
    if (onStateChanged) {
        onStateChanged();
    }
}

void Transport::retire() {
    // A device may be stopping from inside its own notice: it is freed later.
    retiredOutput_ = std::move(output_);
    retiredInput_ = std::move(input_);
}

// ---- loop mode and volume ----

void Transport::setLoopMode(LoopMode mode) {
    if (mode == loopMode_) {
        return;
    }
    loopMode_ = mode;
    // A running reader picks up the change in the middle of a pass; when looping is switched off,
    // it finishes the pass it is in.
    if (reader_) {
        reader_->setLooped(mode == LoopMode::Looped);
    }
    changed();
}

void Transport::toggleLoop() {
    if (loopMode_ == LoopMode::Looped) {
        setLoopMode(LoopMode::NotLooped);
    } else if (loopMode_ == LoopMode::NotLooped) {
        setLoopMode(LoopMode::Looped);
    }
}

void Transport::selectionChanged(bool hasSelection) {
    if (!hasSelection) {
        setLoopMode(LoopMode::Unavailable);
    } else if (loopMode_ == LoopMode::Unavailable) {
        setLoopMode(LoopMode::NotLooped);
    }
}

void Transport::setVolumeBar(int position) {
    // The volume is the bar negated over 65535: -65535 gives 1.0, -32768 gives just over 0.5, and
    // 0 gives silence. Only a playing output is told; a new output gets the value in startPlay.
    volumeBar_ = std::clamp(position, -65535, 0);
    if (output_ && state_ == AudioState::Playing) {
        output_->setVolume(-volumeBar_ / 65535.0);
    }
}

// ---- playing ----

void Transport::startPlay() {
    // The output retired by the previous stop is freed here, now that control is outside that
    // device's notices.
    retiredOutput_.reset();
    if (state_ == AudioState::Paused) {
        pauseResume();
        return;
    }
    const SoundDocument& doc = editor_.document();
    if (state_ != AudioState::Idle || !doc.hasSound()) {
        return;
    }
    const int align = doc.blockAlign();
    int64_t startByte = 0;
    if (doc.hasSelection()) {
        // A selection plays wherever the cursor stands.
        startByte = doc.selectionByteOffset();
        playLength_ = doc.selectionByteCount();
        playStartSample_ = doc.selStart();
    } else {
        // Without a selection, a cursor on the last sample plays nothing. With 200 samples and the
        // cursor at 199, the method returns here.
        if (doc.cursorPos() >= doc.sampleCount() - 1) {
            return;
        }
        startByte = doc.cursorPos() * align;
        // The range runs from the cursor to the end of the data. For example, cursor 50 of 200
        // 8-bit samples gives 150 bytes.
        playLength_ = doc.dataSize() - startByte;
        playStartSample_ = doc.cursorPos();
    }
    reader_ = std::make_unique<LoopReader>(doc, startByte, playLength_);
    reader_->setLooped(loopMode_ == LoopMode::Looped);
    output_ = devices_.makeOutput();
    output_->onFinished = [this] { outputFinished(); };
    output_->onFailed = [this] { outputFailed(); };
    output_->setVolume(-volumeBar_ / 65535.0);
    // On failure the output and reader are dropped, the state stays Idle, and the editor is never
    // marked busy.
    if (!output_->start(doc.format(), reader_.get())) {
        output_.reset();
        reader_.reset();
        ui_.showMessage(kPlaybackFailed, MsgKind::Error);
        return;
    }
    state_ = AudioState::Playing;
    editor_.setAudioIdle(false);
    timer_.start();
    changed();
}

void Transport::pauseResume() {
    if (state_ == AudioState::Playing) {
        output_->suspend();
        state_ = AudioState::Paused;
        changed();
    } else if (state_ == AudioState::Paused) {
        output_->resume();
        state_ = AudioState::Playing;
        changed();
    }
}

void Transport::stopPlay() {
    if (state_ != AudioState::Playing && state_ != AudioState::Paused) {
        return;
    }
    // The device stops before the reader it pulls from is freed. retire keeps the device object
    // alive, because this can run inside its own onFinished or onFailed.
    timer_.stop();
    output_->stop();
    retire();
    reader_.reset();
    state_ = AudioState::Idle;
    editor_.setAudioIdle(true);
    SoundDocument& doc = editor_.document();
    // The cursor returns to where playing began, unless that sample now lies past the sound's end.
    if (playStartSample_ < doc.sampleCount()) {
        doc.setCursor(playStartSample_);
    }
    changed();
}

void Transport::stop() {
    // Each half returns at once unless the transport is in that half's state, so the call is valid
    // in any state.
    stopPlay();
    stopRecord();
}

void Transport::outputFinished() {
    stopPlay();
}

void Transport::outputFailed() {
    // A failure notice that arrives after a stop is ignored.
    if (state_ == AudioState::Playing || state_ == AudioState::Paused) {
        stopPlay();
        ui_.showMessage(kPlaybackFailed, MsgKind::Error);
    }
}

void Transport::tick() {
    if (state_ != AudioState::Playing || !output_) {
        return;
    }
    const SoundDocument& doc = editor_.document();
    const int64_t rangeSamples = std::max<int64_t>(playLength_ / std::max(doc.blockAlign(), 1), 1);
    const int64_t played = output_->playedSamples();
    // playedSamples counts from the start of playing, so the remainder wraps it into a looped
    // range. For a 100-sample range from 100, 250 played gives 150. A negative count gives the
    // start.
    int64_t cursor = played < 0 ? playStartSample_ : playStartSample_ + played % rangeSamples;
    cursor = std::min<int64_t>(cursor, doc.sampleCount() - 1);
    if (onPlayPosition) {
        onPlayPosition(cursor);
    }
}

// ---- recording ----

void Transport::toggleRecord() {
    // The input retired by the previous stop is freed here, now that control is outside that
    // device's notices.
    retiredInput_.reset();
    if (state_ == AudioState::Recording) {
        stopRecord();
        return;
    }
    if (state_ != AudioState::Idle) {
        return;
    }
    const SoundDocument& doc = editor_.document();
    // A new sound is recorded as a prompt is kept; an existing one in its own format.
    recFormat_ = doc.hasSound()
                     ? doc.format()
                     : WaveFormatEx::pcmMono(wave::kPromptRate, static_cast<uint16_t>(recordBits_));
    // A new sound is recorded from sample 0; an existing one from the cursor, whatever the
    // selection.
    recStartSample_ = doc.hasSound() ? doc.cursorPos() : 0;
    recBlockBytes_ = recordBlockBytes(recFormat_.nSamplesPerSec, recFormat_.nBlockAlign);
    recTotalBytes_ = 0;
    recPending_.clear();
    input_ = devices_.makeInput();
    input_->onData = [this](const QByteArray& bytes) { inputData(bytes); };
    input_->onFailed = [this] { inputFailed(); };
    if (!input_->start(recFormat_)) {
        input_.reset();
        ui_.showMessage(kRecordingFailed, MsgKind::Error);
        return;
    }
    // One change group covers the whole take, so a single undo removes every block written.
    recGroup_ = editor_.newChangeGroup();
    state_ = AudioState::Recording;
    editor_.setAudioIdle(false);
    changed();
}

void Transport::inputData(const QByteArray& bytes) {
    if (state_ != AudioState::Recording) {
        return;
    }
    recPending_ += bytes;
    qsizetype used = 0;
    // The state is checked again on each pass, because a failed writeBlock calls stopRecord.
    while (recPending_.size() - used >= recBlockBytes_ && state_ == AudioState::Recording) {
        if (!writeBlock(recPending_.constData() + used, recBlockBytes_)) {
            break;
        }
        used += recBlockBytes_;
    }
    // When a write fails, stopRecord has already cleared recPending_, so the count removed is
    // capped by what is left.
    recPending_.remove(0, std::min(used, recPending_.size()));
}

bool Transport::writeBlock(const char* bytes, int64_t n) {
    const SoundDocument& doc = editor_.document();
    // Read before the write, because the first block written into an empty editor creates the
    // sound.
    const bool firstBlock = !doc.hasSound();
    const int align = recFormat_.nBlockAlign;
    // Blocks follow one another from the start sample. Cursor 3000 at 2 bytes a sample puts the
    // first block at byte 6000.
    const int64_t offset = recStartSample_ * align + recTotalBytes_;
    if (!editor_.overwriteAndExtend(recGroup_, offset, bytes, n, recFormat_)) {
        // The editor said why; what was recorded so far stays.
        stopRecord();
        return false;
    }
    recTotalBytes_ += n;
    if (onRecorded) {
        // The cursor reported is the sample just after the recorded data. After one 2048-byte
        // 8-bit block from sample 0, it is 2048.
        onRecorded(recStartSample_ + recTotalBytes_ / align, firstBlock);
    }
    return true;
}

void Transport::inputFailed() {
    if (state_ == AudioState::Recording) {
        stopRecord();
        ui_.showMessage(kRecordingFailed, MsgKind::Error);
    }
}

void Transport::stopRecord() {
    if (state_ != AudioState::Recording) {
        return;
    }
    input_->stop();
    retire();
    // A block cut short by the stop is not kept.
    recPending_.clear();
    state_ = AudioState::Idle;
    editor_.setAudioIdle(true);
    SoundDocument& doc = editor_.document();
    if (recStartSample_ < doc.sampleCount()) {
        // The cursor returns to where recording began, when that sample lies inside the sound.
        doc.setCursor(recStartSample_);
    }
    changed();
}

}  // namespace sonalet::audio
