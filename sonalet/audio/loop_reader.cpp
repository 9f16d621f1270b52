/*
 * Copies a clamped range of a SoundDocument's samples into device buffers, wrapping to the range's
 * start while looping and counting every byte handed out.
 */
#include "loop_reader.h"

#include <algorithm>
#include <cstring>

namespace sonalet::audio {

LoopReader::LoopReader(const SoundDocument& doc, int64_t start, int64_t length)
    : doc_(doc), start_(start), length_(length) {
    // Never past the sound's bytes, whatever the caller asked.
    start_ = std::clamp<int64_t>(start_, 0, doc_.dataSize());
    // With 100 data bytes, start 80 and length 50 become length 20; start 150 becomes 100 with
    // length 0, ending at once.
    length_ = std::clamp<int64_t>(length_, 0, doc_.dataSize() - start_);
    ended_ = length_ == 0;
}

int64_t LoopReader::read(char* out, int64_t max) {
    int64_t done = 0;
    while (done < max && !ended_) {
        if (pos_ == length_) {
            if (!looped_) {
                ended_ = true;
                break;
            }
            pos_ = 0;
        }
        // Each copy stops at the buffer's end or the range's end, where the loop wraps or ends.
        const int64_t n = std::min(max - done, length_ - pos_);
        std::memcpy(out + done, doc_.data().constData() + start_ + pos_, static_cast<size_t>(n));
        pos_ += n;
        done += n;
    }
    delivered_ += done;
    return done;
}

}  // namespace sonalet::audio
