#pragma once
// The one sound the editor holds: its header, its sample bytes, the cursor and
// the selection. Positions are sample indices; a byte offset is a sample index
// times the block alignment. The view (what part is on screen) belongs to the
// window and is not kept here.

#include <QByteArray>
#include <cstdint>
#include <functional>

#include "wave/wave_header.h"

namespace sonalet {

// A change of the sample bytes, for whoever keeps something derived from them
// (the waveform's summary). Offsets and counts are in bytes.
struct SampleChange {
    enum Kind {
        Inserted,     // `count` bytes inserted at `offset`
        Removed,      // `count` bytes removed at `offset`
        Overwritten,  // `count` bytes at `offset` hold new values
        Replaced,     // the same samples in another format (8 <-> 16 bit)
        Reset,        // a new sound, or none
    };
    Kind kind = Reset;
    qint64 offset = 0;
    qint64 count = 0;
};

class SoundDocument {
public:
    // Told after every change of the sample bytes.
    using ChangeListener = std::function<void(const SampleChange&)>;
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }
    // Whoever wrote bytes through mutableData() says which.
    void notifyOverwritten(qint64 offset, qint64 count) {
        notify({SampleChange::Overwritten, offset, count});
    }

    const TWaveHeader& header() const { return header_; }
    const WaveFormatEx& format() const { return header_.Format; }
    const QByteArray& data() const { return data_; }
    char* mutableData() { return data_.data(); }

    // Without sample bytes there is no sound; most commands then do nothing.
    bool hasSound() const { return !data_.isEmpty(); }
    qint64 dataSize() const { return data_.size(); }
    int blockAlign() const { return header_.Format.nBlockAlign; }
    int bits() const { return header_.Format.wBitsPerSample; }
    qint64 sampleCount() const;

    qint64 cursorPos() const { return cursor_; }
    qint64 selStart() const { return selStart_; }
    qint64 selEnd() const { return selEnd_; }
    // A selection exists only when its first sample lies before its last.
    bool hasSelection() const { return selStart_ < selEnd_; }
    // Sets the cursor and an inclusive selection, kept inside the sound.
    void setCursor(qint64 pos);
    void setSelection(qint64 first, qint64 last);

    // Takes a freshly read sound: the format record is marked PCM with an
    // 18-byte format chunk, DataSize follows the bytes, cursor and selection at 0.
    void load(const TWaveHeader& header, QByteArray samples);
    // No sound: header zero, no bytes, cursor and selection 0.
    void clear();

    // The selected samples, both ends included, as a byte offset and count.
    qint64 selectionByteOffset() const { return selStart_ * blockAlign(); }
    qint64 selectionByteCount() const { return (selEnd_ - selStart_ + 1) * blockAlign(); }

    // Removes `count` bytes at `offset`; the cursor and the selection collapse on
    // `cursorAfter`. Removing every byte leaves no sound.
    // Returns false, nothing changed, when the run is not inside the sound.
    bool removeBytes(qint64 offset, qint64 count, qint64 cursorAfter);
    // Inserts bytes at `offset`. Into an empty document the header is built from
    // `format`. Returns false (nothing changed) when the result would not fit a
    // WAV file's 32-bit sizes.
    bool insertBytes(const char* bytes, qint64 count, const WaveFormatEx& format, qint64 offset);
    // Copies bytes over the sound at `offset`; false, nothing changed, when the
    // range is not inside the sound.
    bool overwriteBytes(const char* bytes, qint64 count, qint64 offset);

    // Replaces the samples and the format after a sample-size conversion;
    // cursor and selection stay.
    void replaceSamples(const WaveFormatEx& format, QByteArray samples);

    // A saved file's format record carries no extra bytes.
    void clearExtraSize() { header_.Format.cbSize = 0; }

    // Selects the samples of a byte run: cursor and selection start at its first
    // sample and end at its last.
    void selectBytes(qint64 offset, qint64 count);

    // The largest data size a WAV header can state.
    static constexpr qint64 kMaxDataSize = 0xFFFFFFFFll - wave::kRiffOverhead;

private:
    void syncSizes();
    void notify(const SampleChange& change) {
        if (listener_) {
            listener_(change);
        }
    }

    TWaveHeader header_;
    QByteArray data_;
    qint64 cursor_ = 0;
    qint64 selStart_ = 0;
    qint64 selEnd_ = 0;
    ChangeListener listener_;
};

}  // namespace sonalet
