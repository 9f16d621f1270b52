#pragma once
// Reads the range of the sound that plays, from its start to its end and, when
// looping, round again without a gap. Whether it loops is looked at each time
// the end is reached, so switching looping off lets the current pass finish.

#include <cstdint>

#include "audio_devices.h"
#include "sound_document.h"

namespace sonalet::audio {

class LoopReader : public PlaybackSource {
public:
    // `length` bytes from byte `start` of the document's samples.
    LoopReader(const SoundDocument& doc, int64_t start, int64_t length);

    void setLooped(bool looped) { looped_ = looped; }
    int64_t read(char* out, int64_t max) override;
    bool ended() const { return ended_; }
    // Bytes handed out since the start, every pass counted.
    int64_t delivered() const { return delivered_; }

private:
    const SoundDocument& doc_;
    int64_t start_;
    int64_t length_;
    int64_t pos_ = 0;  // inside the range
    int64_t delivered_ = 0;
    bool looped_ = false;
    bool ended_ = false;
};

}  // namespace sonalet::audio
