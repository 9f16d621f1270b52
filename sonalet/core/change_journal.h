#pragma once
// The change journal: every change of the sample bytes as an entry (inserted,
// removed or overwritten bytes at an offset), grouped by user command, with the
// bytes themselves kept in a private scratch file rather than in memory.
//
// While the sound is still exactly what its file holds (nothing changed since it was
// read or saved), the file itself keeps the old bytes of an overwrite: the entry points
// into it and nothing is copied. The file stays open, so a file saved over (a new file
// renamed into place) or removed meanwhile still gives its bytes back. That is so only for
// a file no other user may write and that this user's saves replace: a file shared for
// writing may be written in place (files/whole_file.h), by a colleague or by a save that
// failed and put the earlier bytes back, and its bytes are copied like any others. A file
// changed in place anyway (another size or modification time) is noticed and not read.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "wave/wave_header.h"

namespace sonalet {

enum class TChangeKind : uint8_t {
    None = 0,
    Inserted = 1,
    Removed = 2,
    Overwritten = 3,
};

struct TChangeRecord {
    int32_t GroupId = -1;
    TChangeKind ChangeKind = TChangeKind::None;
    qint64 ByteCount = 0;
    qint64 ByteOffset = 0;
    qint64 StorePos = 0;  // where the entry's bytes sit in the store file (or the source)
    WaveFormatEx SoundFormat;
    bool InSource = false;  // the bytes are the source file's, at StorePos
};

class ChangeJournal {
public:
    // The store file is made in `folder` (the user's temporary folder by default)
    // when the first entry is pushed, readable and writable by its owner only.
    explicit ChangeJournal(QString folder = {});
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    // The group number for one user command.
    int32_t NewChangeGroup() { return groupCounter_++; }

    // Appends an entry, dropping the redo tail. The bytes are stored first: when
    // they cannot be, no entry is recorded, false is returned and `error` says why.
    bool PushChange(TChangeKind kind, qint64 count, qint64 offset, int32_t group,
                    const WaveFormatEx& format, const char* bytes, QString* error = nullptr);

    // As PushChange, but when the entry in effect is the last one, belongs to
    // `group`, is of `kind` and ends at `offset`, its bytes grow by these instead
    // of a new entry being made: a recording written block by block stays one
    // overwrite entry and one insertion entry.
    bool PushOrExtend(TChangeKind kind, qint64 count, qint64 offset, int32_t group,
                      const WaveFormatEx& format, const char* bytes, QString* error = nullptr);

    // An overwrite whose bytes are changed piece by piece while they are stored:
    // `change` gets each piece (consecutive, whole multiples of `align` bytes) as
    // soon as its old bytes are in the store, while the store goes on with the
    // next piece on another thread. When storing fails, the pieces already
    // changed are put back from the store, no entry is recorded and false is
    // returned.
    using PieceChange = std::function<void(char* piece, qint64 size)>;
    bool PushOverwrite(qint64 count, qint64 offset, int32_t group, const WaveFormatEx& format,
                       char* bytes, int align, const PieceChange& change, QString* error = nullptr);

    // The file the sound was read from (`path`), still open, its samples at `dataOffset`: it can
    // give back the old bytes of overwrites until the next change. False, and no source, when it is
    // no regular file, is shorter than that, or may be written in place. The bytes are read from
    // that descriptor, never from a file opened again by its name.
    bool SetSourceFile(std::unique_ptr<QFile> file, const QString& path, qint64 dataOffset,
                       qint64 dataSize);
    // The same for the file at `path` (one just saved), opened without waiting: a FIFO or a
    // device put under its name is refused at once.
    bool SetSourceFile(const QString& path, qint64 dataOffset, qint64 dataSize);
    bool hasSourceFile() const { return source_ != nullptr; }

    // The entry the next undo takes back, or the one the next redo re-applies.
    std::optional<TChangeRecord> undoEntry() const;
    std::optional<TChangeRecord> redoEntry() const;
    // Reads an entry's stored bytes.
    bool readBytes(const TChangeRecord& entry, QByteArray& out, QString* error = nullptr);
    // Replaces an entry's stored bytes with `entry.ByteCount` bytes (the sound's
    // bytes that an undo or redo of an overwrite is about to replace). An entry in the
    // source file gets a place in the store for them.
    bool SaveCurrentBytes(const TChangeRecord& entry, const char* bytes, QString* error = nullptr);
    // Moves the top after the entry from undoEntry() / redoEntry() was applied.
    void stepBack();
    void stepForward();
    // Drops the entry just pushed, when the change it records could not be made.
    void discardTop();

    bool IsUndoGroup(int32_t group) const;
    bool IsRedoGroup(int32_t group) const;
    bool CanUndo() const { return changeTop_ >= 0; }
    bool CanRedo() const { return changeTop_ + 1 < static_cast<qint64>(entries_.size()); }

    // Forgets every entry and the source file, and removes the store file.
    void ClearChanges();

    const std::vector<TChangeRecord>& entries() const { return entries_; }
    // The store file's path while it exists (empty otherwise).
    QString storeFileName() const;
    // The file an entry's bytes are read from.
    QString fileOf(const TChangeRecord& entry) const;

private:
    bool ensureStore(QString* error);
    bool writeAt(qint64 pos, const char* bytes, qint64 count, QString* error);
    bool readAt(QFileDevice& file, qint64 pos, char* out, qint64 count);
    // Opens the store for a new entry after entry `top` and returns its position.
    bool startEntry(qint64 top, qint64* storePos, QString* error);
    // The end of the bytes entries 0..last keep in the store.
    qint64 storeEnd(qint64 last) const;
    void record(const TChangeRecord& e);
    // Whether the source file, unchanged, can give back the sound's bytes at `offset`
    // as the next entry: nothing has changed since it was read or saved.
    bool sourceServes(qint64 offset, qint64 count) const;
    bool sourceUnchanged() const;
    // Records an overwrite whose old bytes the source file keeps.
    void recordInSource(qint64 count, qint64 offset, int32_t group, const WaveFormatEx& format);

    QString folder_;
    std::unique_ptr<QTemporaryFile> store_;
    // The source file, held open, its name, and what it looked like when it was taken.
    std::unique_ptr<QFile> source_;
    QString sourceName_;
    qint64 sourceDataOffset_ = 0;
    qint64 sourceDataSize_ = 0;
    qint64 sourceFileSize_ = 0;
    int64_t sourceModifiedNs_ = 0;
    std::vector<TChangeRecord> entries_;
    qint64 changeTop_ = -1;
    int32_t groupCounter_ = 0;
};

}  // namespace sonalet
