/*
 * Carries out the editor's commands on one SoundDocument, with the undo journal and the UI it was
 * built with. Each edit puts its entry, holding the bytes it will replace, remove or insert, into
 * the journal before the document changes, and a failed entry stops the command with the journal's
 * error shown. Opening settles any cut save of the file, reads it whole, loads it and points the
 * journal at the read file; saving writes the file and points the journal at the written one. Most
 * commands do nothing while idle_ is false, and undo and redo walk the entries of one change
 * group.
 */
#include "sound_editor.h"

#include <QFileInfo>
#include <new>

#include "amplitude.h"
#include "clip_payload.h"
#include "files/cut_save_text.h"
#include "files/folder_sweeps.h"
#include "files/leftovers.h"
#include "files/whole_file.h"
#include "messages.h"
#include "sample_convert.h"
#include "wav_file.h"

namespace sonalet {

// The sample count is turned into seconds and split into hours, minutes, seconds and milliseconds,
// only the milliseconds zero-padded: 29804000 samples at 8000 Hz are 3725.5 s, giving "1:2:5.500".
// A rate of 0 gives "0:0:0.000".
QString formatDuration(qint64 samples, uint32_t rate) {
    const double x = rate > 0 ? static_cast<double>(samples) / rate : 0.0;
    const qint64 h = static_cast<qint64>(x / 3600);
    const qint64 m = static_cast<qint64>(x / 60) % 60;
    const qint64 s = static_cast<qint64>(x) % 60;
    const qint64 ms = static_cast<qint64>(x * 1000) % 1000;
    return QStringLiteral("%1:%2:%3.%4").arg(h).arg(m).arg(s).arg(ms, 3, 10, QChar(u'0'));
}

SoundEditor::SoundEditor(EditorUi& ui, const QString& journalFolder)
    : ui_(ui), journal_(journalFolder) {}

// The prompt format is mono at wave::kPromptRate and wave::kPromptBits; the saves ask about
// converting any other.
bool SoundEditor::isPromptFormat() const {
    const WaveFormatEx& f = doc_.format();
    return f.nChannels == 1 && f.nSamplesPerSec == wave::kPromptRate &&
           f.wBitsPerSample == wave::kPromptBits;
}

// ---- files ----

bool SoundEditor::loadWaveFile(const QString& name) {
    // The trimmed name is used both for settling a cut save and for reading, so both see the same
    // file.
    const QString file = name.trimmed();
    settleCutSave(file);
    WaveReadResult r;
    // Running out of memory while reading is reported like any other read failure, under the
    // trimmed name.
    try {
        r = readWaveFile(file, [this] { return ui_.askOpenUnknownFormat(); });
    } catch (const std::bad_alloc&) {
        r.status = WaveReadResult::ReadError;
        r.trimmedName = name.trimmed();
    }
    // NoName and Declined return without a message; each other failure shows one, and the current
    // sound stays as it was.
    switch (r.status) {
        case WaveReadResult::NoName:
        case WaveReadResult::Declined:
            return false;
        case WaveReadResult::NotFound:
            ui_.showMessage(msg::fileNotFound(r.trimmedName), MsgKind::Error);
            return false;
        case WaveReadResult::Unsupported:
            ui_.showMessage(msg::kUnsupportedFormat, MsgKind::Warning);
            return false;
        case WaveReadResult::ReadError:
            ui_.showMessage(msg::readFailed(r.trimmedName, r.reason), MsgKind::Error);
            return false;
        case WaveReadResult::Ok:
            break;
    }
    // Only a file read and checked to the end replaces the sound.
    doc_.load(r.header, std::move(r.samples));
    fileName_ = r.trimmedName;
    // The previous sound's entries are dropped before the journal is pointed at the new file.
    journal_.ClearChanges();
    // Until the first change the file keeps the sound's bytes for the journal: the file that
    // was read, on its descriptor.
    journal_.SetSourceFile(std::move(r.file), fileName_, r.dataOffset, doc_.dataSize());
    return true;
}

void SoundEditor::settleCutSave(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    // A save of this file that a crash cut off gives the file its earlier content back; the
    // user is told so, or where that content is, before the file is read.
    const QString target = wholefile::targetOf(name, true);
    // clearDeadSavesBeside runs before settle, and what settling did is turned into one message,
    // shown as a warning or as information.
    wholefile::clearDeadSavesBeside(target);
    const wholefile::CutSaveText said = wholefile::cutSaveText(name, wholefile::settle(target));
    if (!said.text.isEmpty()) {
        ui_.showMessage(said.text, said.warning ? MsgKind::Warning : MsgKind::Information);
    }
}

bool SoundEditor::askSaveChangesAndGoOn() {
    if (!isModified()) {
        return true;
    }
    // Cancel stops the caller; No goes on and drops the changes.
    switch (ui_.askSaveChanges()) {
        case Answer::Cancel:
            return false;
        case Answer::Yes:
            // A save that failed or was cancelled keeps the changed sound: going
            // on would throw away the only copy of the changes. Without a sound
            // (or while busy) nothing is written and nothing can be lost.
            return saveWaveFile(false) || !doc_.hasSound() || !idle_;
        case Answer::No:
            return true;
    }
    // An answer outside the three listed goes on.
    return true;
}

void SoundEditor::openWaveFile() {
    // Nothing happens while busy, when the user cancels, or when no name is chosen.
    if (!idle_ || !askSaveChangesAndGoOn()) {
        return;
    }
    const QString name = ui_.chooseOpenFileName();
    if (!name.isEmpty()) {
        loadWaveFile(name);
    }
}

// Once the user ticks "don't show again", the question is never asked and the answer is always no,
// so no later save converts.
bool SoundEditor::askConvertFormat() {
    if (!showFormatWarning_) {
        return false;
    }
    bool dontShowAgain = false;
    const bool yes = ui_.askConvertFormat(dontShowAgain);
    showFormatWarning_ = !dontShowAgain;
    return yes;
}

bool SoundEditor::saveWaveFile(bool formatChecked) {
    if (!doc_.hasSound() || !idle_) {
        return false;
    }
    // Without a file name the save becomes Save As, which comes back here with the name set.
    if (fileName_.isEmpty()) {
        return saveWaveFileAs();
    }
    // With formatChecked the question was already asked. A yes converts only a 16-bit sound, to 8
    // bits; the rate, and an 8-bit sound, stay as they are.
    if (!formatChecked && !isPromptFormat() && askConvertFormat() && doc_.bits() == 16) {
        convertSampleSize();
    }
    // The new file replaces the old one only once it is completely written.
    QString why;
    QStringList left;
    // writeWaveFile reports why it failed in `why` and what it left beside the file in `left`.
    if (!writeWaveFile(fileName_, doc_.format(), doc_.data().constData(), doc_.dataSize(), &why,
                       &left)) {
        ui_.showMessage(msg::writeFailed(why), MsgKind::Error);
        return false;
    }
    tellLeftBeside(fileName_, left);
    // After a successful write the header carries no extra format bytes, like the written file,
    // and the journal reads unchanged bytes from that file at kWrittenDataOffset.
    doc_.clearExtraSize();
    journal_.ClearChanges();
    journal_.SetSourceFile(fileName_, kWrittenDataOffset, doc_.dataSize());
    return true;
}

bool SoundEditor::saveWaveFileAs() {
    if (!doc_.hasSound() || !idle_) {
        return false;
    }
    // The format question comes before the name dialog, so a conversion stays even if no name is
    // then chosen.
    if (!isPromptFormat() && askConvertFormat() && doc_.bits() == 16) {
        convertSampleSize();
    }
    const QString name = ui_.chooseSaveFileName();
    if (name.isEmpty()) {
        return false;
    }
    // The chosen name becomes the file name before the write, and stays so when the write fails.
    fileName_ = name;
    const bool saved = saveWaveFile(true);
    // savedAs_ is told the trimmed name only after a successful save.
    if (saved && savedAs_) {
        savedAs_(fileName_.trimmed());
    }
    return saved;
}

void SoundEditor::saveSelection() {
    // A single sample is not a selection here, so nothing is offered for saving.
    if (!doc_.hasSound() || !doc_.hasSelection()) {
        return;
    }
    const QString name = ui_.chooseSaveFileName();
    if (name.isEmpty()) {
        return;
    }
    QString why;
    QStringList left;
    // Only the selected bytes are written; the file name and the journal stay as they are.
    if (!writeWaveFile(name, doc_.format(), doc_.data().constData() + doc_.selectionByteOffset(),
                       doc_.selectionByteCount(), &why, &left)) {
        ui_.showMessage(msg::writeSelectionFailed(why), MsgKind::Error);
        return;
    }
    tellLeftBeside(name, left);
}

void SoundEditor::tellLeftBeside(const QString& name, const QStringList& left) {
    if (const QString text = wholefile::leftBesideText(name, left); !text.isEmpty()) {
        ui_.showMessage(text, MsgKind::Information);
    }
}

void SoundEditor::newSound() {
    if (!idle_ || !askSaveChangesAndGoOn()) {
        return;
    }
    // The journal is cleared before the sound, so a new sound cannot be undone.
    journal_.ClearChanges();
    clearSound();
    fileName_.clear();
}

bool SoundEditor::confirmClose() {
    return askSaveChangesAndGoOn();
}

void SoundEditor::clearSound() {
    if (!idle_ || !doc_.hasSound()) {
        return;
    }
    doc_.clear();
}

SoundProperties SoundEditor::properties() const {
    SoundProperties p;
    const TWaveHeader& h = doc_.header();
    QFileInfo info(fileName_);
    p.fileName = fileName_.isEmpty() ? QString() : info.fileName();
    // The file size is read from the disk; with no name or no regular file there it is 0.
    const qint64 fileSize = !fileName_.isEmpty() && info.isFile() ? info.size() : 0;
    p.fileSize = QString::number(fileSize) + QStringLiteral(" байт");
    p.dataSize = QString::number(h.DataSize) + QStringLiteral(" байт");
    p.bits = QString::number(h.Format.wBitsPerSample);
    p.channels = QStringLiteral("1 (моно)");
    p.sampleRate = QString::number(h.Format.nSamplesPerSec) + QStringLiteral(" Гц");
    const int bytesPerSample = h.Format.wBitsPerSample / 8;
    // The sample count comes from the header's DataSize: 22050 bytes of 16-bit mono are 11025
    // samples, at 11025 Hz "0:0:1.000". A zero channel count or sample size gives 0.
    const qint64 n = h.Format.nChannels > 0 && bytesPerSample > 0
                         ? h.DataSize / h.Format.nChannels / bytesPerSample
                         : 0;
    p.durationSamples = QString::number(n) + QStringLiteral(" сэмпл.");
    p.duration = formatDuration(n, h.Format.nSamplesPerSec);
    return p;
}

// ---- journal ----

bool SoundEditor::pushChange(TChangeKind kind, qint64 count, qint64 offset, int32_t group,
                             const WaveFormatEx& format, const char* bytes) {
    QString error;
    if (journal_.PushChange(kind, count, offset, group, format, bytes, &error)) {
        return true;
    }
    // Without its entry the change could not be undone: the command is not made.
    ui_.showMessage(error, MsgKind::Error);
    return false;
}

void SoundEditor::undo() {
    if (!idle_) {
        return;
    }
    // With no entry to undo nothing happens.
    auto entry = journal_.undoEntry();
    if (!entry) {
        return;
    }
    const int32_t group = entry->GroupId;
    // A group is undone from its last entry to its first.
    while (entry && entry->GroupId == group) {
        const TChangeRecord& e = *entry;
        QByteArray bytes;
        QString error;
        // A failed read stops the undo; entries already undone stay undone, and the journal still
        // points at the failing one.
        if (!journal_.readBytes(e, bytes, &error)) {
            ui_.showMessage(msg::readFailed(journal_.fileOf(e)), MsgKind::Error);
            return;
        }
        const int align = std::max<int>(e.SoundFormat.nBlockAlign, 1);
        bool ok = true;
        switch (e.ChangeKind) {
            case TChangeKind::Inserted:
                // An insertion is undone by removing it, with the cursor on its first sample:
                // offset 200 at alignment 2 puts it on 100.
                ok = doc_.removeBytes(e.ByteOffset, e.ByteCount, e.ByteOffset / align);
                break;
            case TChangeKind::Removed:
                // A removal is undone by inserting the journal's bytes with the entry's format,
                // which also rebuilds the header when the document had been emptied.
                ok = doc_.insertBytes(bytes.constData(), e.ByteCount, e.SoundFormat, e.ByteOffset);
                break;
            case TChangeKind::Overwritten:
                // The range is checked before the swap, so the journal's bytes are never replaced
                // by bytes from outside the sound.
                if (e.ByteOffset < 0 || e.ByteCount > doc_.dataSize() - e.ByteOffset) {
                    ui_.showMessage(msg::kOverwriteOutOfRange, MsgKind::Error);
                    return;
                }
                // Swap: the store keeps the bytes this undo replaces, for the redo.
                if (!journal_.SaveCurrentBytes(e, doc_.data().constData() + e.ByteOffset, &error)) {
                    ui_.showMessage(error, MsgKind::Error);
                    return;
                }
                ok = doc_.overwriteBytes(bytes.constData(), e.ByteCount, e.ByteOffset);
                break;
            case TChangeKind::None:
                break;
        }
        if (!ok) {
            return;
        }
        // The journal steps back only after the document change succeeded, so a failing entry
        // stays the next one to undo.
        journal_.stepBack();
        entry = journal_.undoEntry();
    }
}

void SoundEditor::redo() {
    if (!idle_) {
        return;
    }
    auto entry = journal_.redoEntry();
    if (!entry) {
        return;
    }
    const int32_t group = entry->GroupId;
    // Keeps the byte offset and alignment of the group's first overwrite redone, for the selection
    // set after the loop.
    qint64 firstOverwrite = -1;
    int firstAlign = 1;
    // A group is redone from its first entry to its last.
    while (entry && entry->GroupId == group) {
        const TChangeRecord& e = *entry;
        QByteArray bytes;
        QString error;
        if (!journal_.readBytes(e, bytes, &error)) {
            ui_.showMessage(msg::readFailed(journal_.fileOf(e)), MsgKind::Error);
            // Unlike undo, a failure only ends the loop, so the selection below is still set from
            // the entries already redone.
            break;
        }
        const int align = std::max<int>(e.SoundFormat.nBlockAlign, 1);
        bool ok = true;
        switch (e.ChangeKind) {
            case TChangeKind::Inserted:
                ok = doc_.insertBytes(bytes.constData(), e.ByteCount, e.SoundFormat, e.ByteOffset);
                break;
            case TChangeKind::Removed:
                ok = doc_.removeBytes(e.ByteOffset, e.ByteCount, e.ByteOffset / align);
                break;
            case TChangeKind::Overwritten:
                if (e.ByteOffset < 0 || e.ByteCount > doc_.dataSize() - e.ByteOffset) {
                    ui_.showMessage(msg::kOverwriteOutOfRange, MsgKind::Error);
                    ok = false;
                    break;
                }
                if (!journal_.SaveCurrentBytes(e, doc_.data().constData() + e.ByteOffset, &error)) {
                    ui_.showMessage(error, MsgKind::Error);
                    ok = false;
                    break;
                }
                ok = doc_.overwriteBytes(bytes.constData(), e.ByteCount, e.ByteOffset);
                if (ok && firstOverwrite < 0) {
                    firstOverwrite = e.ByteOffset;
                    firstAlign = align;
                }
                break;
            case TChangeKind::None:
                break;
        }
        if (!ok) {
            break;
        }
        journal_.stepForward();
        entry = journal_.redoEntry();
    }
    if (firstOverwrite >= 0) {
        // The selection runs from the first overwritten sample to the end of the
        // last entry redone.
        doc_.setSelection(firstOverwrite / firstAlign, doc_.selEnd());
    }
}

// ---- clipboard editing ----

void SoundEditor::copyChunk() {
    if (!doc_.hasSound() || !doc_.hasSelection()) {
        return;
    }
    try {
        // The payload holds the format and the selected bytes; running out of memory and a refused
        // clipboard both end in the same message.
        const QByteArray payload =
            clip::encode(doc_.format(), doc_.data().constData() + doc_.selectionByteOffset(),
                         doc_.selectionByteCount());
        if (ui_.putOnClipboard(payload)) {
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    ui_.showMessage(msg::kCopyFailed, MsgKind::Error);
}

void SoundEditor::removeSelection(int32_t group) {
    const qint64 offset = doc_.selectionByteOffset();
    // Selection 10..19 at alignment 2 is offset 20 and 20 bytes, and the cursor then ends on
    // sample 9.
    const qint64 count = doc_.selectionByteCount();
    // The removed bytes go to the journal first; if that fails nothing is removed.
    if (!pushChange(TChangeKind::Removed, count, offset, group, doc_.format(),
                    doc_.data().constData() + offset)) {
        return;
    }
    // The cursor goes one sample before the removed run, not below the start.
    doc_.removeBytes(offset, count, std::max<qint64>(doc_.selStart() - 1, 0));
}

void SoundEditor::cutChunk() {
    if (!doc_.hasSound() || !doc_.hasSelection() || !idle_) {
        return;
    }
    bool copied = false;
    try {
        // The clipboard is filled first; if that fails the sound is neither changed nor
        // journalled.
        copied = ui_.putOnClipboard(
            clip::encode(doc_.format(), doc_.data().constData() + doc_.selectionByteOffset(),
                         doc_.selectionByteCount()));
    } catch (const std::bad_alloc&) {
    }
    if (!copied) {
        ui_.showMessage(msg::kCutCopyFailed, MsgKind::Error);
        return;
    }
    // The removal gets a group of its own, so one undo brings it back.
    removeSelection(journal_.NewChangeGroup());
}

void SoundEditor::removeChunk() {
    if (!doc_.hasSound() || !doc_.hasSelection() || !idle_) {
        return;
    }
    removeSelection(journal_.NewChangeGroup());
}

void SoundEditor::pasteChunk() {
    if (!idle_) {
        return;
    }
    const std::optional<QByteArray> payload = ui_.clipboardPayload();
    if (!payload) {
        return;
    }
    const clip::Decoded clip = clip::decode(*payload);
    // Checks run in order: too short to decode is a warning; a format differing from a loaded
    // sound's is an error; any other bad status, or a size the data could not hold, is an error;
    // an empty clip does nothing.
    if (clip.status == clip::Decoded::TooShort) {
        ui_.showMessage(msg::kNoSoundOnClipboard, MsgKind::Warning);
        return;
    }
    const bool hadSound = doc_.hasSound();
    // The sample format must match; the header's padding (cbSize) does not matter.
    if (hadSound && !clip.header.Format.describesSameData(doc_.format())) {
        ui_.showMessage(msg::kDataMismatch, MsgKind::Error);
        return;
    }
    if (clip.status != clip::Decoded::Ok ||
        clip.dataSize > SoundDocument::kMaxDataSize - doc_.dataSize()) {
        ui_.showMessage(msg::kPasteFailed, MsgKind::Error);
        return;
    }
    if (clip.dataSize == 0) {
        return;
    }
    const WaveFormatEx& format = clip.header.Format;
    // Into an empty document the clip goes at 0 and its header becomes the document's; otherwise
    // at the cursor, in the clip's alignment, which the format check made the document's.
    const qint64 offset = hadSound ? doc_.cursorPos() * format.nBlockAlign : 0;
    const char* bytes = payload->constData() + clip.dataOffset;
    if (!pushChange(TChangeKind::Inserted, clip.dataSize, offset, journal_.NewChangeGroup(), format,
                    bytes)) {
        return;
    }
    // The pasted samples start at the cursor, which stays in front of them.
    const qint64 cursor = doc_.cursorPos();
    const qint64 selStart = doc_.selStart();
    const qint64 selEnd = doc_.selEnd();
    // insertBytes selects the pasted run; the values saved above put the cursor and selection back
    // after it.
    try {
        doc_.insertBytes(bytes, clip.dataSize, format, offset);
    } catch (const std::bad_alloc&) {
        // The entry just pushed is dropped, so the journal holds no insertion the document lacks.
        journal_.discardTop();
        ui_.showMessage(msg::kPasteFailed, MsgKind::Error);
        return;
    }
    // A new sound starts with cursor and selection at 0.
    doc_.setCursor(hadSound ? cursor : 0);
    doc_.setSelection(hadSound ? selStart : 0, hadSound ? selEnd : 0);
}

void SoundEditor::clearAll() {
    if (!idle_ || !doc_.hasSound()) {
        return;
    }
    // The whole sound is journalled as one removal at 0, so an undo puts it back and rebuilds the
    // header from the entry's format.
    if (!pushChange(TChangeKind::Removed, doc_.dataSize(), 0, journal_.NewChangeGroup(),
                    doc_.format(), doc_.data().constData())) {
        return;
    }
    clearSound();
}

void SoundEditor::convertSampleSize() {
    // Playback reads the block by byte positions, so the block is not replaced
    // while the sound plays or records.
    if (!doc_.hasSound() || doc_.format().nChannels != 1 || !idle_) {
        return;
    }
    WaveFormatEx f = doc_.format();
    QByteArray converted;
    if (f.wBitsPerSample == 8) {
        converted = convert8To16(doc_.data());
        f.wBitsPerSample = 16;
    } else if (f.wBitsPerSample == 16) {
        converted = convert16To8(doc_.data());
        f.wBitsPerSample = 8;
    } else {
        // Other sample sizes are left as they are.
        return;
    }
    // Block alignment and byte rate follow the new size: 16-bit mono at 11025 Hz gives 2 and
    // 22050.
    f.nBlockAlign = static_cast<uint16_t>(f.wBitsPerSample / 8 * f.nChannels);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    doc_.replaceSamples(f, std::move(converted));
    // A conversion cannot be undone.
    journal_.ClearChanges();
}

// ---- recording ----

bool SoundEditor::overwriteAndExtend(int32_t group, qint64 offset, const char* bytes, qint64 count,
                                     const WaveFormatEx& format) {
    // Null or empty input is a successful no-op.
    if (bytes == nullptr || count <= 0) {
        return true;
    }
    const bool hadSound = doc_.hasSound();
    if (!hadSound) {
        offset = 0;
    }
    const qint64 size = doc_.dataSize();
    if (offset < 0 || offset > size) {
        return false;
    }
    // The part inside the sound is overwritten and the rest appended: size 1000, offset 800 and
    // count 500 give 200 bytes overwritten and 300 grown.
    const qint64 over = std::min(count, size - offset);
    const qint64 grow = count - over;
    // Written as a subtraction so size + grow cannot overflow.
    if (grow > SoundDocument::kMaxDataSize - size) {
        return false;
    }
    // Into an empty document the recording goes at 0 in `format`; into a sound, the sound's own
    // format is used.
    const WaveFormatEx& f = hadSound ? doc_.format() : format;
    // Both parts are journalled before anything changes.
    QString error;
    // Both entries go through PushOrExtend with the caller's group, so one undo of that group
    // takes the whole recording back.
    if (over > 0 && !journal_.PushOrExtend(TChangeKind::Overwritten, over, offset, group, f,
                                           doc_.data().constData() + offset, &error)) {
        ui_.showMessage(error, MsgKind::Error);
        return false;
    }
    if (grow > 0 && !journal_.PushOrExtend(TChangeKind::Inserted, grow, offset + over, group, f,
                                           bytes + over, &error)) {
        ui_.showMessage(error, MsgKind::Error);
        return false;
    }
    // Saved because overwriteBytes and insertBytes select what they wrote.
    const qint64 cursor = doc_.cursorPos();
    const qint64 selStart = doc_.selStart();
    const qint64 selEnd = doc_.selEnd();
    if (over > 0) {
        doc_.overwriteBytes(bytes, over, offset);
    }
    if (grow > 0) {
        doc_.insertBytes(bytes + over, grow, f, offset + over);
    }
    // A recording moves neither the cursor nor the selection; a new sound
    // starts with both at 0.
    doc_.setCursor(hadSound ? cursor : 0);
    doc_.setSelection(hadSound ? selStart : 0, hadSound ? selEnd : 0);
    return true;
}

// ---- effects ----

qint64 SoundEditor::rangeStart() const {
    // Effects work on the selection, or on the whole sound when there is none: selection 5..9 is 5
    // samples from 5.
    return doc_.hasSelection() ? doc_.selStart() : 0;
}

qint64 SoundEditor::rangeCount() const {
    return doc_.hasSelection() ? doc_.selEnd() - doc_.selStart() + 1 : doc_.sampleCount();
}

// The whole range is copied into a new group before an effect that changes the bytes in place.
bool SoundEditor::pushRangeBeforeEffect() {
    const qint64 offset = rangeStart() * doc_.blockAlign();
    return pushChange(TChangeKind::Overwritten, rangeCount() * doc_.blockAlign(), offset,
                      journal_.NewChangeGroup(), doc_.format(), doc_.data().constData() + offset);
}

namespace {

// The Samples view points into the document's bytes, so an effect writing through it changes the
// sound directly.
amp::Samples rangeSamples(SoundDocument& doc, qint64 start, qint64 count) {
    return amp::Samples{doc.mutableData() + start * doc.blockAlign(), count, doc.bits()};
}

}  // namespace

bool SoundEditor::overwriteRange(const amp::SampleMap& map) {
    const int align = doc_.blockAlign();
    const int bits = doc_.bits();
    const qint64 offset = rangeStart() * align;
    // Offset and count are in bytes: the sample range times the block alignment.
    const qint64 count = rangeCount() * align;
    QString error;
    // The old bytes go to the journal while the map rewrites what is stored.
    const bool ok = journal_.PushOverwrite(
        count, offset, journal_.NewChangeGroup(), doc_.format(), doc_.mutableData() + offset, align,
        [&](char* piece, qint64 size) {
            // A piece of `size` bytes holds size / align samples: 4096 bytes of 16-bit mono are
            // 2048.
            map.apply(amp::Samples{piece, size / align, bits});
        },
        &error);
    // Also after a failure: the bytes were put back, but they were touched.
    doc_.notifyOverwritten(offset, count);
    // The journal's error is shown on failure; the listener was told either way.
    if (!ok) {
        ui_.showMessage(error, MsgKind::Error);
    }
    return ok;
}

void SoundEditor::removeDcOffset() {
    if (!doc_.hasSound() || !idle_) {
        return;
    }
    const amp::Samples range = rangeSamples(doc_, rangeStart(), rangeCount());
    // The map is built from the mean that ValueCounts finds over the range before any byte
    // changes.
    overwriteRange(amp::dcOffsetMap(range.bits, amp::ValueCounts(range).mean()));
}

void SoundEditor::changeLevel() {
    if (!doc_.hasSound() || !idle_) {
        return;
    }
    LevelChoice choice;
    // A cancelled dialog changes nothing.
    if (!ui_.askLevel(choice)) {
        return;
    }
    const amp::Samples range = rangeSamples(doc_, rangeStart(), rangeCount());
    amp::SampleMap map = amp::gainMap(range.bits, choice.gain);
    if (choice.removeDc) {
        // With DC removal, the offset map built from the range's mean is composed with the gain
        // map.
        map = amp::dcOffsetMap(range.bits, amp::ValueCounts(range).mean()).then(map);
    }
    overwriteRange(map);
}

void SoundEditor::normalize() {
    if (!doc_.hasSound() || !idle_) {
        return;
    }
    NormalizeChoice choice;
    if (!ui_.askNormalize(choice)) {
        return;
    }
    const amp::Samples range = rangeSamples(doc_, rangeStart(), rangeCount());
    if (choice.rms) {
        // Refused before anything is changed or journalled.
        if (range.count <= amp::kRmsWindow) {
            ui_.showMessage(msg::tooFewSamples(amp::kRmsWindow), MsgKind::Warning);
            return;
        }
        // The RMS path writes in place: the range is journalled whole first, then changed through
        // the view, then reported.
        if (!pushRangeBeforeEffect()) {
            return;
        }
        if (choice.removeDc) {
            amp::removeDcOffset(range);
        }
        amp::normalizeRms(range, choice.referenceLevel, choice.maxGainDb);
        // range.count is the range's sample count, so this reports the same bytes that were
        // journalled.
        doc_.notifyOverwritten(rangeStart() * doc_.blockAlign(), range.count * doc_.blockAlign());
        return;
    }
    if (!choice.removeDc) {
        // The peak alone decides the map: no table of every value is counted.
        const int peak = amp::peak(range);
        // Silence has no peak to scale to: nothing changes, nothing is journalled.
        if (peak > 0) {
            overwriteRange(amp::peakMap(range.bits, peak));
        }
        return;
    }
    // With DC removal the values are counted once: the mean gives the offset map, and the peak is
    // taken after that map.
    const amp::ValueCounts counts(range);
    amp::SampleMap map = amp::dcOffsetMap(range.bits, counts.mean());
    const int peak = counts.peakAfter(map);
    // If removing the offset leaves only silence, the offset map alone is applied.
    if (peak > 0) {
        map = map.then(amp::peakMap(range.bits, peak));
    }
    overwriteRange(map);
}

}  // namespace sonalet
