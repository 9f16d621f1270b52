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
// this one may write, in a shared folder), the file is written in place at commit(), as desktop
// editors do, so that it keeps its owner, group, mode and links: the new file becomes the journal
// of that write, its new and its earlier content (files/earlier_copy.h), synced and named before
// the file is touched; the earlier content is put back when the write fails, or by the next
// settle when the writer is killed, and the journal removed when the write succeeds.
//
// One save of a file at a time: a writer holds the file's own lock (flock()) from open() to
// the end, and settles what earlier writers of the file left (files/leftovers.h) before it
// writes.

#include <sys/stat.h>
#include <sys/types.h>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>

#include "files/unique_fd.h"

namespace wholefile {

// What became of a write: ok, or why not (the system's reason where there is one).
struct Result {
    QString error;
    // Entries beside the file that this user cannot remove and that the save went around, for
    // a person, each said once a run.
    QStringList notes;

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    static Result failed(const QString& why) {
        return {why.isEmpty() ? QStringLiteral("failed") : why, {}};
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
    // How long open() waits, in the common clock's milliseconds, while another program saves
    // the same file; 0 fails at once.
    int64_t waitForOtherSaveMs = 0;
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
    // target may not be replaced (a folder, a pipe, or a file its owner may not write), or when
    // another program saves it at this moment.
    bool open();
    // The target's content as it is now, once open() has locked it and settled what earlier
    // writers left: empty where there is no target; nullopt with error() when it cannot be read.
    std::optional<QByteArray> currentContent();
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
    // What the save went around (Result::notes).
    QStringList notes() const { return notes_; }

private:
    // What the target's name holds now.
    enum class Found { Nothing, File, ReplacedLink, Unreadable };
    // What one try of open() came to.
    enum class Opened { Yes, No, Busy };

    bool fail(const QString& why);
    Opened failOpen(const QString& why);
    bool checked(bool taken);
    Found find(struct stat* old) const;
    Opened tryOpen();
    // Opens the target, the file `old` describes, and takes its lock.
    Opened lockTarget(const struct stat& old);
    // Makes the unfinished file for the target in its folder.
    Opened createNew();
    // Gives the new file the owner and group of `old`; false with errno when it cannot.
    bool takeOwner(const struct stat& old);
    bool commitInPlace();
    // Gives the journal its name beside the target: the plain one, or one with a tag where
    // another user's entry holds that.
    bool nameJournal();
    // Removes the new file, or puts the earlier content back, and closes what is open.
    void abandon();
    void writeTo(int fd);
    // A recording's gathered bytes are written and its file synced once a second has passed
    // since they last were.
    bool syncRecording();

    QString path_;
    Options options_;
    QString target_;
    // The target, where it is there: open, and locked, from open() to the end; as open() found it.
    UniqueFd targetFd_;
    struct stat old_ {};
    bool targetReadable_ = false;
    // The unfinished file: the new content, and in place the journal too. Locked while open.
    UniqueFd newFd_;
    QString temporary_;
    // Written in place: the journal once it has its name, the lengths of its new and earlier
    // content, and whether the target has been written since.
    bool inPlace_ = false;
    QString journal_;
    qint64 newSize_ = 0;
    qint64 earlierSize_ = 0;
    bool targetWritten_ = false;
    int64_t lastSyncMs_ = 0;
    FileDescriptorDevice file_;
    QString error_;
    QStringList notes_;
};

// The file a writer of `path` writes: a link's target where links are followed.
QString targetOf(const QString& path, bool followLink);

// The whole of `bytes` as the file at `path`.
Result write(const QString& path, const QByteArray& bytes, const Options& options = {});

}  // namespace wholefile
