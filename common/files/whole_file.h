#pragma once
// Whole files: a file the programs write (settings, prompts, exports, WAV saves) is
// replaced only by a complete new one. The bytes go into a temporary file beside the
// target; every write and the final flush are checked, the file is synced, takes the
// old file's owner, group and mode, and is renamed over the target, and the folder is
// synced. Any failure leaves the old file byte for byte as it was, removes the temporary
// file and says why. (QSaveFile::commit() alone is not enough: in Qt 6.4 it returns true
// after its final flush failed, and renames a cut-short file into place.)

#include <sys/stat.h>
#include <sys/types.h>
#include <QByteArray>
#include <QIODevice>
#include <QString>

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
    // Where the temporary file is made (a folder on the target's file system); beside the
    // target when empty.
    QString stagingFolder;
    // A target that is a symbolic link: true writes the file it points to (as an editor
    // saving over it expects), false replaces the link itself.
    bool followLink = true;
};

// The temporary file as a device. Small writes are gathered into pieces of 64 KiB; a piece
// is written when it is full and at commit, and its failure is kept with the system's
// reason, so that no write is lost unseen in a buffer.
class FileDescriptorDevice : public QIODevice {
public:
    void setDescriptor(int fd) { fd_ = fd; }
    // Writes what is gathered; false when that or an earlier piece failed.
    bool writeGathered();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int fd_ = -1;
    QByteArray gathered_;
    bool failed_ = false;
};

// Writes one whole file in pieces: open(), then device() or write() as often as needed,
// then commit(). A writer destroyed before a successful commit() leaves nothing behind.
class Writer {
public:
    explicit Writer(const QString& path, const Options& options = {});
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Makes the temporary file; false (with error()) when it cannot be made or the
    // existing target may not be replaced (a folder, or a file its owner may not write).
    bool open();
    // The temporary file to write into. A failed write on it fails commit().
    QIODevice& device() { return file_; }
    // Appends bytes; false (with error()) when they were not all taken.
    bool write(const QByteArray& bytes);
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
    bool fail(const QString& why);
    // Fills `old` with the file the target holds now; false when there is none (errno tells
    // why, 0 for a link that is replaced).
    bool existingFile(struct stat* old) const;
    void removeTemporary();

    QString path_;
    Options options_;
    QString target_;
    QString temporary_;
    FileDescriptorDevice file_;
    int fd_ = -1;
    QString error_;
};

// The whole of `bytes` as the file at `path`.
Result write(const QString& path, const QByteArray& bytes, const Options& options = {});

}  // namespace wholefile
