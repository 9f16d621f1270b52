#include "change_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "files/read_regular.h"
#include "sample_buffer.h"

namespace sonalet {

ChangeJournal::ChangeJournal(QString folder)
    : folder_(folder.isEmpty() ? QDir::tempPath() : std::move(folder)) {}

ChangeJournal::~ChangeJournal() = default;

QString ChangeJournal::storeFileName() const {
    return store_ ? store_->fileName() : QString();
}

QString ChangeJournal::fileOf(const TChangeRecord& entry) const {
    return entry.InSource && source_ ? sourceName_ : storeFileName();
}

namespace {

// The size and modification time of an open file, as the system keeps them for it.
bool fileStamp(const QFile& file, qint64* size, int64_t* modifiedNs) {
    struct stat st {};
    if (fstat(file.handle(), &st) != 0) {
        return false;
    }
    *size = st.st_size;
    *modifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool isRegularFile(const QFile& file) {
    struct stat st {};
    return fstat(file.handle(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when only this user may write the open file, and a save of it by this user replaces
// it with a new file: no one writes it in place while it is held open.
bool onlyReplacedByThisUser(const QFile& file) {
    struct stat st {};
    return fstat(file.handle(), &st) == 0 && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           (st.st_gid == getegid() || group_member(st.st_gid) != 0);
}

}  // namespace

bool ChangeJournal::SetSourceFile(const QString& path, qint64 dataOffset, qint64 dataSize) {
    auto file = std::make_unique<QFile>();
    files::ReadRefusal refusal;
    if (!files::openRegular(*file, path, &refusal)) {
        source_.reset();
        return false;
    }
    return SetSourceFile(std::move(file), path, dataOffset, dataSize);
}

bool ChangeJournal::SetSourceFile(std::unique_ptr<QFile> file, const QString& path,
                                  qint64 dataOffset, qint64 dataSize) {
    source_.reset();
    if (!file || !file->isOpen() || !isRegularFile(*file) ||
        !fileStamp(*file, &sourceFileSize_, &sourceModifiedNs_) || dataOffset < 0 || dataSize < 0 ||
        dataOffset + dataSize > sourceFileSize_ || !onlyReplacedByThisUser(*file)) {
        return false;
    }
    source_ = std::move(file);
    sourceName_ = path;
    sourceDataOffset_ = dataOffset;
    sourceDataSize_ = dataSize;
    return true;
}

bool ChangeJournal::sourceUnchanged() const {
    qint64 size = 0;
    int64_t modified = 0;
    return source_ && fileStamp(*source_, &size, &modified) && size == sourceFileSize_ &&
           modified == sourceModifiedNs_;
}

bool ChangeJournal::sourceServes(qint64 offset, qint64 count) const {
    return changeTop_ < 0 && offset >= 0 && count >= 0 && offset + count <= sourceDataSize_ &&
           sourceUnchanged();
}

void ChangeJournal::recordInSource(qint64 count, qint64 offset, int32_t group,
                                   const WaveFormatEx& format) {
    // Nothing is left to undo: the store and its redo bytes are no longer needed.
    store_.reset();
    record(
        {group, TChangeKind::Overwritten, count, offset, sourceDataOffset_ + offset, format, true});
}

bool ChangeJournal::ensureStore(QString* error) {
    if (store_ && store_->isOpen()) {
        return true;
    }
    // QTemporaryFile makes a new file with a unique name, owner-only permissions.
    store_ = std::make_unique<QTemporaryFile>(QDir(folder_).filePath("changesXXXXXX.dat"));
    if (!store_->open()) {
        if (error) {
            *error = store_->errorString();
        }
        store_.reset();
        return false;
    }
    return true;
}

bool ChangeJournal::writeAt(qint64 pos, const char* bytes, qint64 count, QString* error) {
    qint64 done = 0;
    bool ok = store_->seek(pos);
    while (ok && done < count) {
        const qint64 n = store_->write(bytes + done, count - done);
        ok = n > 0;
        done += std::max<qint64>(n, 0);
    }
    ok = ok && store_->flush();
    if (!ok && error) {
        *error = store_->errorString();
    }
    return ok;
}

qint64 ChangeJournal::storeEnd(qint64 last) const {
    qint64 end = 0;
    for (qint64 i = 0; i <= last && i < static_cast<qint64>(entries_.size()); ++i) {
        const TChangeRecord& e = entries_[i];
        if (!e.InSource) {
            end = std::max(end, e.StorePos + e.ByteCount);
        }
    }
    return end;
}

bool ChangeJournal::startEntry(qint64 top, qint64* storePos, QString* error) {
    if (top < 0) {
        // Nothing to undo: the old file (and its redo bytes) is no longer needed.
        store_.reset();
    }
    if (!ensureStore(error)) {
        return false;
    }
    *storePos = storeEnd(top);
    return true;
}

void ChangeJournal::record(const TChangeRecord& e) {
    entries_.resize(changeTop_ + 1);
    entries_.push_back(e);
    ++changeTop_;
}

bool ChangeJournal::PushChange(TChangeKind kind, qint64 count, qint64 offset, int32_t group,
                               const WaveFormatEx& format, const char* bytes, QString* error) {
    if (count < 0 || (count > 0 && bytes == nullptr)) {
        return false;
    }
    if (kind == TChangeKind::Overwritten && sourceServes(offset, count)) {
        recordInSource(count, offset, group, format);
        return true;
    }
    TChangeRecord e{group, kind, count, offset, 0, format};
    if (!startEntry(changeTop_, &e.StorePos, error)) {
        return false;
    }
    if (!writeAt(e.StorePos, bytes, count, error) || !store_->resize(e.StorePos + count)) {
        if (error && error->isEmpty()) {
            *error = store_->errorString();
        }
        // The entry is not recorded, so an undo never restores bytes that were
        // not stored; the redo tail goes, as with every push.
        entries_.resize(changeTop_ + 1);
        return false;
    }
    record(e);
    return true;
}

bool ChangeJournal::PushOrExtend(TChangeKind kind, qint64 count, qint64 offset, int32_t group,
                                 const WaveFormatEx& format, const char* bytes, QString* error) {
    const bool last = changeTop_ >= 0 && changeTop_ + 1 == static_cast<qint64>(entries_.size());
    if (!last || (!store_ && !entries_[changeTop_].InSource) || count < 0 ||
        (count > 0 && bytes == nullptr)) {
        return PushChange(kind, count, offset, group, format, bytes, error);
    }
    TChangeRecord& top = entries_[changeTop_];
    if (top.GroupId != group || top.ChangeKind != kind ||
        top.ByteOffset + top.ByteCount != offset) {
        return PushChange(kind, count, offset, group, format, bytes, error);
    }
    if (top.InSource) {
        // The only change so far: the sound after it is still the file's, which keeps
        // these bytes too.
        if (changeTop_ == 0 && offset + count <= sourceDataSize_ && sourceUnchanged()) {
            top.ByteCount += count;
            return true;
        }
        return PushChange(kind, count, offset, group, format, bytes, error);
    }
    // Only bytes that end the store can grow there, not those of an entry whose undo put
    // an earlier entry's bytes after them.
    if (top.StorePos + top.ByteCount != storeEnd(changeTop_)) {
        return PushChange(kind, count, offset, group, format, bytes, error);
    }
    // The top entry's bytes are the last in the store, so they grow at its end.
    const qint64 end = top.StorePos + top.ByteCount;
    if (!writeAt(end, bytes, count, error) || !store_->resize(end + count)) {
        if (error && error->isEmpty()) {
            *error = store_->errorString();
        }
        store_->resize(end);
        return false;
    }
    top.ByteCount += count;
    return true;
}

bool ChangeJournal::PushOverwrite(qint64 count, qint64 offset, int32_t group,
                                  const WaveFormatEx& format, char* bytes, int align,
                                  const PieceChange& change, QString* error) {
    if (count < 0 || (count > 0 && bytes == nullptr) || align < 1) {
        return false;
    }
    if (sourceServes(offset, count)) {
        // The file keeps the old bytes: the sound is changed at once, nothing is copied.
        recordInSource(count, offset, group, format);
        if (count > 0) {
            change(bytes, count);
        }
        return true;
    }
    TChangeRecord e{group, TChangeKind::Overwritten, count, offset, 0, format};
    if (!startEntry(changeTop_, &e.StorePos, error)) {
        return false;
    }
    // Pieces of a few MiB: small enough to overlap storing and changing well.
    const qint64 piece = std::max<qint64>(align, (qint64{4} << 20) / align * align);
    std::mutex mutex;
    std::condition_variable stored;
    qint64 storedUpTo = 0;
    bool finished = false;
    bool ok = store_->seek(e.StorePos);
    QString writeError;
    std::thread writer([&] {
        for (qint64 done = 0; ok && done < count;) {
            const qint64 n = std::min(piece, count - done);
            ok = writeAt(e.StorePos + done, bytes + done, n, &writeError);
            if (ok) {
                done += n;
                std::lock_guard lock(mutex);
                storedUpTo = done;
            }
            stored.notify_one();
        }
        std::lock_guard lock(mutex);
        finished = true;
        stored.notify_one();
    });
    // Change what is stored while the writer stores what follows; the two never
    // touch the same bytes.
    qint64 changed = 0;
    for (;;) {
        qint64 upTo = 0;
        bool done = false;
        {
            std::unique_lock lock(mutex);
            stored.wait(lock, [&] { return storedUpTo > changed || finished; });
            upTo = storedUpTo;
            done = finished;
        }
        if (upTo > changed) {
            change(bytes + changed, upTo - changed);
            changed = upTo;
        } else if (done) {
            break;
        }
    }
    writer.join();
    if (ok) {
        ok = store_->resize(e.StorePos + count);
        if (!ok) {
            writeError = store_->errorString();
        }
    }
    if (!ok) {
        // Put the changed pieces back: their old bytes are in the store.
        readAt(*store_, e.StorePos, bytes, changed);
        if (error) {
            *error = writeError;
        }
        entries_.resize(changeTop_ + 1);
        return false;
    }
    record(e);
    return true;
}

std::optional<TChangeRecord> ChangeJournal::undoEntry() const {
    if (changeTop_ < 0 || changeTop_ >= static_cast<qint64>(entries_.size())) {
        return std::nullopt;
    }
    return entries_[changeTop_];
}

std::optional<TChangeRecord> ChangeJournal::redoEntry() const {
    if (!CanRedo()) {
        return std::nullopt;
    }
    return entries_[changeTop_ + 1];
}

bool ChangeJournal::readAt(QFileDevice& file, qint64 pos, char* out, qint64 count) {
    qint64 done = 0;
    bool ok = file.seek(pos);
    while (ok && done < count) {
        const qint64 n = file.read(out + done, count - done);
        ok = n > 0;
        done += std::max<qint64>(n, 0);
    }
    return ok;
}

bool ChangeJournal::readBytes(const TChangeRecord& entry, QByteArray& out, QString* error) {
    // The source must still be the file the entry points into.
    QFileDevice* file = entry.InSource ? (sourceUnchanged() ? source_.get() : nullptr)
                                       : static_cast<QFileDevice*>(store_.get());
    if (!file || entry.StorePos < 0 || entry.ByteCount < 0 ||
        entry.StorePos + entry.ByteCount > file->size()) {
        if (error) {
            *error = file ? file->errorString() : QString();
        }
        return false;
    }
    out = newSampleBuffer(entry.ByteCount);
    if (!readAt(*file, entry.StorePos, out.data(), entry.ByteCount)) {
        out.clear();
        if (error) {
            *error = file->errorString();
        }
        return false;
    }
    return true;
}

bool ChangeJournal::SaveCurrentBytes(const TChangeRecord& entry, const char* bytes,
                                     QString* error) {
    if (entry.InSource) {
        // Only the entry being undone can be in the source; the bytes it replaces go
        // after everything the store holds, redo bytes included.
        if (changeTop_ < 0 || !entries_[changeTop_].InSource ||
            entries_[changeTop_].StorePos != entry.StorePos || !ensureStore(error)) {
            return false;
        }
        const qint64 pos = storeEnd(static_cast<qint64>(entries_.size()) - 1);
        if (!writeAt(pos, bytes, entry.ByteCount, error)) {
            return false;
        }
        entries_[changeTop_].InSource = false;
        entries_[changeTop_].StorePos = pos;
        return true;
    }
    if (!store_) {
        return false;
    }
    return writeAt(entry.StorePos, bytes, entry.ByteCount, error);
}

void ChangeJournal::stepBack() {
    if (changeTop_ >= 0) {
        --changeTop_;
    }
}

void ChangeJournal::stepForward() {
    if (CanRedo()) {
        ++changeTop_;
    }
}

void ChangeJournal::discardTop() {
    if (changeTop_ >= 0) {
        entries_.resize(changeTop_);
        --changeTop_;
    }
}

bool ChangeJournal::IsUndoGroup(int32_t group) const {
    const auto e = undoEntry();
    return e && e->GroupId == group;
}

bool ChangeJournal::IsRedoGroup(int32_t group) const {
    const auto e = redoEntry();
    return e && e->GroupId == group;
}

void ChangeJournal::ClearChanges() {
    store_.reset();  // removes the file
    source_.reset();
    entries_.clear();
    changeTop_ = -1;
    groupCounter_ = 0;
}

}  // namespace sonalet
