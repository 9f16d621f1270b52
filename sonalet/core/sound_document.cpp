/*
 * Keeps one sound's header and sample bytes, and clamps the cursor and the selection into its
 * samples. Each change of the bytes first brings the header's data size in step through syncSizes,
 * then tells the change listener what kind of change it was, with a byte offset and count where
 * one applies. The edit methods check their ranges before touching anything.
 */
#include "sound_document.h"

#include <algorithm>
#include <cstring>

namespace sonalet {

// A block alignment of 0 (no header yet) gives 0 samples rather than a division by zero.
qint64 SoundDocument::sampleCount() const {
    const int align = blockAlign();
    return align > 0 ? data_.size() / align : 0;
}

void SoundDocument::setCursor(qint64 pos) {
    cursor_ = std::clamp<qint64>(pos, 0, std::max<qint64>(sampleCount() - 1, 0));
}

// The end is clamped to no earlier than the start, so first 7 and last 3 give 7..7, which counts
// as no selection.
void SoundDocument::setSelection(qint64 first, qint64 last) {
    const qint64 top = std::max<qint64>(sampleCount() - 1, 0);
    selStart_ = std::clamp<qint64>(first, 0, top);
    selEnd_ = std::clamp<qint64>(last, selStart_, top);
}

void SoundDocument::load(const TWaveHeader& header, QByteArray samples) {
    header_ = header;
    header_.Format.wFormatTag = wave::kFormatPcm;
    header_.FmtSize = wave::kFormatSize;
    data_ = std::move(samples);
    syncSizes();
    cursor_ = selStart_ = selEnd_ = 0;
    notify({SampleChange::Reset});
}

void SoundDocument::clear() {
    header_ = TWaveHeader{};
    data_ = QByteArray();
    cursor_ = selStart_ = selEnd_ = 0;
    notify({SampleChange::Reset});
}

void SoundDocument::syncSizes() {
    header_.setDataSize(static_cast<uint32_t>(data_.size()));
}

bool SoundDocument::removeBytes(qint64 offset, qint64 count, qint64 cursorAfter) {
    if (count < 1) {
        return true;
    }
    // Written as count > size - offset so that a huge count cannot overflow offset + count.
    if (offset < 0 || offset > data_.size() || count > data_.size() - offset) {
        return false;
    }
    data_.remove(offset, count);
    // An emptied document goes through clear(), so the listener hears Reset rather than Removed.
    if (data_.isEmpty()) {
        clear();
        return true;
    }
    syncSizes();
    cursor_ = selStart_ = selEnd_ = std::clamp<qint64>(cursorAfter, 0, sampleCount() - 1);
    notify({SampleChange::Removed, offset, count});
    return true;
}

bool SoundDocument::insertBytes(const char* bytes, qint64 count, const WaveFormatEx& format,
                                qint64 offset) {
    if (bytes == nullptr || count <= 0) {
        return true;
    }
    const bool hadSound = hasSound();
    // Bytes going into an empty document always land at 0, and the header is built from `format`
    // only after they are in.
    if (!hadSound) {
        offset = 0;
    }
    if (offset < 0 || offset > data_.size() || count > kMaxDataSize - data_.size()) {
        return false;
    }
    if (offset == data_.size()) {
        data_.append(bytes, count);  // grows by a share of the size: a recording appends cheaply
    } else {
        data_.insert(offset, bytes, count);
    }
    if (!hadSound) {
        header_ = TWaveHeader::forData(format, 0);
    }
    syncSizes();
    selectBytes(offset, count);
    // A first insertion is reported as Reset, since the whole sound is new.
    notify(hadSound ? SampleChange{SampleChange::Inserted, offset, count}
                    : SampleChange{SampleChange::Reset});
    return true;
}

bool SoundDocument::overwriteBytes(const char* bytes, qint64 count, qint64 offset) {
    // Without a sound there is nothing to overwrite; this counts as success.
    if (!hasSound() || bytes == nullptr) {
        return true;
    }
    if (offset < 0 || count < 0 || offset + count > data_.size()) {
        return false;
    }
    std::memcpy(data_.data() + offset, bytes, count);
    selectBytes(offset, count);
    notify({SampleChange::Overwritten, offset, count});
    return true;
}

void SoundDocument::replaceSamples(const WaveFormatEx& format, QByteArray samples) {
    header_.Format = format;
    data_ = std::move(samples);
    syncSizes();
    notify({SampleChange::Replaced});
}

// With alignment 2, offset 10 and count 6 select samples 5 to 7 and put the cursor on 5.
void SoundDocument::selectBytes(qint64 offset, qint64 count) {
    const int align = std::max(blockAlign(), 1);
    cursor_ = selStart_ = offset / align;
    selEnd_ = selStart_ + count / align - 1;
}

}  // namespace sonalet
