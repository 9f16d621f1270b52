#pragma once
// Whole files: a file the programs write (settings, prompts, voice messages, exports, WAV
// saves) is replaced only by a complete new one. The bytes go into an unfinished file beside
// the target (named and locked as files/leftover_names.h and files/leftover_lock.h say, so
// that what a killed writer leaves is known for its own), made no more open than the target;
// every write and the final flush are checked, the file takes the old file's owner, group
// and mode, is synced and renamed over the target, and the folder is synced. Any failure
// leaves the old file byte for byte as it was, removes the new one and says why.
// (QSaveFile::commit() alone is not enough: in Qt 6.4 it returns true after its final flush
// failed, and renames a cut-short file into place.)
//
// Where the new file cannot take the old one's owner and group (a file of another user that
// this one may write, in a shared folder), the file is written in place, as desktop editors
// do, so that it keeps its owner, group, mode and links: first a whole copy of its content is
// kept beside it (files/earlier_copy.h), which is put back over the file when the write fails
// and removed when it succeeds.
//
// One save of a file at a time: a writer holds the file's own lock (flock()) from open() to
// the end, and settles what earlier writers of the file left (files/leftovers.h) before it
// writes, so that an earlier copy goes back before this save and never over it.

#include <sys/stat.h>
#include <sys/types.h>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "files/unique_fd.h"

namespace wholefile {

// What became of a write: ok, or why not (the system's reason where there is one).
struct Result {
    QString error;

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    static Result failed(const QString& why) {
        return {why.isEmpty() ? QStringLiteral("failed") : why};
    }
};

struct Options {
    // The mode of a file that is not there yet, less the process's umask (an existing
    // file keeps its own mode).
    mode_t newFileMode = 0666;
    // A target that is a symbolic link: true writes the file it points to (as an editor
    // saving over it expects), false replaces the link itself.
    bool followLink = true;
    // False for a file that is only ever made, never replaced: open() refuses a target that
    // is there, and commit() never puts the file over one that came meanwhile.
    bool replaceExisting = true;
    // A recording that goes on for a while (a caller's message): what is gathered goes to the
    // file, and the file is synced, at least once a second of the common clock, so that what a
    // crash cuts off is on the disk but for its last second.
    bool recording = false;
};

// The file being written, as a device. Small writes are gathered into pieces of 64 KiB; a
// piece is written when it is full and at commit, a larger write goes straight to the file,
// and a failure is kept with the system's reason, so that no write is lost unseen in a buffer.
class FileDescriptorDevice : public QIODevice {
public:
    // Writes to `fd` from its position on, with nothing gathered and no failure.
    void setDescriptor(int fd);
    // Writes what is gathered; false when that or an earlier piece failed.
    bool writeGathered();
    // Writes what is gathered, then `bytes` over the file's bytes at `at`.
    bool overwrite(qint64 at, const QByteArray& bytes);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Writes all of `data` at the file's position, or at `at` when that is 0 or more; a
    // failure is kept with the system's reason.
    bool put(const char* data, qint64 size, qint64 at = -1);

    int fd_ = -1;
    QByteArray gathered_;
    bool failed_ = false;
};

// Writes one whole file in pieces: open(), then device() or write() as often as needed,
// then commit(). A writer destroyed before a successful commit() leaves the target as it
// was and nothing beside it; one opened again starts afresh.
class Writer {
public:
    explicit Writer(const QString& path, const Options& options = {});
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Makes the new file; false (with error()) when it cannot be made or the existing
    // target may not be replaced (a folder, a pipe, or a file its owner may not write), when
    // another program saves it at this moment, or when it is to be written in place and an
    // earlier writer's copy of it cannot be put back.
    bool open();
    // The file to write into. A failed write on it fails commit().
    QIODevice& device() { return file_; }
    // Appends bytes; false (with error()) when they were not all taken.
    bool write(const QByteArray& bytes);
    // Writes `bytes` over those written before at `at` (a header whose sizes are known only
    // at the end); false (with error()) when they were not all taken.
    bool overwrite(qint64 at, const QByteArray& bytes);
    // Puts the file in place. False (with error()) when anything written or the file's
    // syncing failed; the target is then as it was.
    bool commit();
    // Drops what was written; the target is left as it was.
    void cancel();

    // The reason of the first failure.
    QString error() const { return error_; }
    Result result() const { return error_.isEmpty() ? Result{} : Result::failed(error_); }
    // The file that is replaced (the link's target where a link is followed).
    QString target() const { return target_; }

private:
    // What the target's name holds now.
    enum class Found { Nothing, File, ReplacedLink, Unreadable };

    bool fail(const QString& why);
    bool checked(bool taken);
    Found find(struct stat* old) const;
    // Opens the target, the file `old` describes, and takes its lock.
    bool lockTarget(const struct stat& old);
    // Makes the unfinished file for the target in its folder; false with the reason.
    bool createNew(mode_t mode);
    // Gives the new file the owner and group of `old`; false with errno when it cannot.
    bool takeOwner(const struct stat& old);
    bool openInPlace(const struct stat& old, const QStringList& notPutBack);
    bool commitInPlace();
    // Removes the new file, or puts the kept copy back, and closes what is open.
    void abandon();
    void writeTo(int fd);
    // A recording's gathered bytes are written and its file synced once a second has passed
    // since they last were.
    bool syncRecording();

    QString path_;
    Options options_;
    QString target_;
    // The target, where it is there: open, and locked, from open() to the end.
    UniqueFd targetFd_;
    bool targetReadable_ = false;
    // The unfinished file: the new file, or the copy while it is made. Locked while open.
    UniqueFd newFd_;
    QString temporary_;
    // Written in place: the whole copy of the earlier content (locked while open), its
    // content's length, and whether the target has been written since.
    UniqueFd copyFd_;
    QString keptCopy_;
    qint64 keptSize_ = 0;
    bool targetWritten_ = false;
    int64_t lastSyncMs_ = 0;
    FileDescriptorDevice file_;
    QString error_;
};

// The file a writer of `path` writes: a link's target where links are followed.
QString targetOf(const QString& path, bool followLink);

// The whole of `bytes` as the file at `path`.
Result write(const QString& path, const QByteArray& bytes, const Options& options = {});

}  // namespace wholefile
