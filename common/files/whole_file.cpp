#include "files/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "files/leftovers.h"
#include "files/system_calls.h"

namespace wholefile {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;

QString systemReason(int error) {
    return qt_error_string(error);
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString ownerReason(int error) {
    return QStringLiteral("cannot give it the owner and group of the file it replaces: ") +
           systemReason(error);
}

// Makes a new file in `folder` for the target `targetName` under a fresh name, which it puts
// in `path`; -1 with errno when none can be made.
int createNew(const QString& folder, const QString& targetName, mode_t mode, QString* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(folder).filePath(newFileName(targetName));
        const int fd =
            ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = name;
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void FileDescriptorDevice::setDescriptor(int fd) {
    fd_ = fd;
    gathered_.clear();
    failed_ = false;
}

qint64 FileDescriptorDevice::writeData(const char* data, qint64 size) {
    if (failed_) {
        return -1;
    }
    if (size >= kPieceBytes) {
        // A large piece goes from the caller's bytes, after what came before it.
        return writeGathered() && put(data, size) ? size : -1;
    }
    gathered_.append(data, size);
    return gathered_.size() < kPieceBytes || writeGathered() ? size : -1;
}

bool FileDescriptorDevice::put(const char* data, qint64 size, qint64 at) {
    for (qint64 done = 0; !failed_ && done < size;) {
        const size_t rest = size_t(size - done);
        const ssize_t n = at < 0 ? systemCalls().write(fd_, data + done, rest)
                                 : systemCalls().pwrite(fd_, data + done, rest, off_t(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed_ = true;
            setErrorString(systemReason(n < 0 ? errno : ENOSPC));
        }
        done += n;
    }
    return !failed_;
}

bool FileDescriptorDevice::writeGathered() {
    const bool ok = !failed_ && put(gathered_.constData(), gathered_.size());
    gathered_.clear();
    return ok;
}

bool FileDescriptorDevice::overwrite(qint64 at, const QByteArray& bytes) {
    return writeGathered() && put(bytes.constData(), bytes.size(), at);
}

Writer::Writer(const QString& path, const Options& options) : path_(path), options_(options) {}

Writer::~Writer() {
    abandon();
}

bool Writer::fail(const QString& why) {
    if (error_.isEmpty()) {
        error_ = why.isEmpty() ? QStringLiteral("failed") : why;
    }
    abandon();
    return false;
}

bool Writer::checked(bool taken) {
    return taken || fail(file_.errorString());
}

bool Writer::closeFile() {
    if (file_.isOpen()) {
        file_.close();
    }
    if (fd_ < 0) {
        return true;
    }
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

void Writer::abandon() {
    closeFile();
    if (!temporary_.isEmpty()) {
        ::unlink(nativePath(temporary_).constData());
        temporary_.clear();
    }
    if (keptCopy_.isEmpty()) {
        return;
    }
    const Result back = targetOpened_ ? putBack(keptCopy_, target_) : Result{};
    if (!targetOpened_) {
        ::unlink(nativePath(keptCopy_).constData());
    }
    if (!back) {
        error_ += QLatin1String(error_.isEmpty() ? "" : "; ") +
                  QStringLiteral("its earlier content could not be put back (%1) and is kept in %2")
                      .arg(back.error, keptCopy_);
    }
    keptCopy_.clear();
    targetOpened_ = false;
}

Writer::Found Writer::find(struct stat* old) const {
    if (::lstat(nativePath(target_).constData(), old) != 0) {
        return errno == ENOENT ? Found::Nothing : Found::Unreadable;
    }
    // A link that is not followed is replaced: there is no file of its own to keep.
    return S_ISLNK(old->st_mode) ? Found::ReplacedLink : Found::File;
}

bool Writer::takeOwner(const struct stat& old) {
    struct stat made {};
    if (::fstat(fd_, &made) != 0) {
        return false;
    }
    return (made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
           ::fchown(fd_, old.st_uid, old.st_gid) == 0;
}

bool Writer::open() {
    abandon();
    error_.clear();
    const QFileInfo given(path_);
    target_ = path_;
    if (options_.followLink && given.isSymLink()) {
        const QString canonical = given.canonicalFilePath();
        target_ = canonical.isEmpty() ? given.symLinkTarget() : canonical;
    }
    struct stat old {};
    const Found found = find(&old);
    if (found == Found::Unreadable) {
        return fail(systemReason(errno));
    }
    if (found != Found::Nothing && !options_.replaceExisting) {
        return fail(systemReason(EEXIST));
    }
    if (found == Found::File) {
        if (S_ISDIR(old.st_mode)) {
            return fail(QStringLiteral("is a folder"));
        }
        // A file its owner may not write was made read-only on purpose: not even root
        // replaces it.
        if ((old.st_mode & S_IWUSR) == 0 ||
            ::faccessat(AT_FDCWD, nativePath(target_).constData(), W_OK, AT_EACCESS) != 0) {
            return fail(QStringLiteral("the file is read-only: ") + systemReason(EACCES));
        }
    }
    const QFileInfo target(target_);
    const QString folder =
        options_.stagingFolder.isEmpty() ? target.absolutePath() : options_.stagingFolder;
    // Until it has the target's owner and group, the new file is open to its maker alone.
    const mode_t mode = found == Found::File ? old.st_mode & S_IRWXU : options_.newFileMode;
    fd_ = createNew(folder, target.fileName(), mode, &temporary_);
    if (fd_ < 0) {
        return fail(systemReason(errno));
    }
    if (found == Found::File) {
        if (!takeOwner(old)) {
            return errno == EPERM ? openInPlace(old) : fail(ownerReason(errno));
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            return fail(systemReason(errno));
        }
    }
    file_.setDescriptor(fd_);
    file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool Writer::openInPlace(const struct stat& old) {
    closeFile();
    ::unlink(nativePath(temporary_).constData());
    temporary_.clear();
    // A whole copy of the file's content, first under a name that clearing removes and,
    // once whole and synced, under the one it puts back.
    const QString folder = QFileInfo(target_).absolutePath();
    const int from = ::open(nativePath(target_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) {
        return fail(systemReason(errno));
    }
    fd_ = createNew(folder, QFileInfo(target_).fileName(), S_IRUSR | S_IWUSR, &temporary_);
    if (fd_ < 0) {
        const int why = errno;
        ::close(from);
        return fail(systemReason(why));
    }
    // As open as the file it copies and no more: its group where this user is in it, its
    // owner's bits alone otherwise.
    const bool group = ::fchown(fd_, uid_t(-1), old.st_gid) == 0;
    ::fchmod(fd_, old.st_mode & (group ? 0777 : S_IRWXU));
    QString why;
    const bool copied = copyWhole(from, fd_, &why);
    ::close(from);
    if (!copied) {
        return fail(why);
    }
    if (!closeFile()) {
        return fail(systemReason(errno));
    }
    const QString kept = QDir(folder).filePath(keptCopyName(QFileInfo(temporary_).fileName()));
    if (systemCalls().rename(nativePath(temporary_).constData(), nativePath(kept).constData(),
                             RENAME_NOREPLACE) != 0) {
        return fail(systemReason(errno));
    }
    temporary_.clear();
    keptCopy_ = kept;
    syncFolderOf(keptCopy_);
    fd_ = ::open(nativePath(target_).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        return fail(systemReason(errno));
    }
    targetOpened_ = true;
    file_.setDescriptor(fd_);
    file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool Writer::write(const QByteArray& bytes) {
    if (!error_.isEmpty()) {
        return false;
    }
    if (!file_.isOpen()) {
        return fail(QStringLiteral("not open"));
    }
    return checked(file_.write(bytes) == bytes.size());
}

bool Writer::overwrite(qint64 at, const QByteArray& bytes) {
    if (!error_.isEmpty()) {
        return false;
    }
    if (!file_.isOpen()) {
        return fail(QStringLiteral("not open"));
    }
    return checked(file_.overwrite(at, bytes));
}

void Writer::cancel() {
    abandon();
}

bool Writer::commit() {
    if (!error_.isEmpty()) {
        return false;
    }
    if (!file_.isOpen()) {
        return fail(QStringLiteral("not open"));
    }
    if (!file_.writeGathered()) {
        return fail(file_.errorString());
    }
    if (!keptCopy_.isEmpty()) {
        return commitInPlace();
    }
    // A file that came or changed since open() is replaced as it is now.
    struct stat old {};
    if (options_.replaceExisting && find(&old) == Found::File) {
        if (!takeOwner(old)) {
            return fail(ownerReason(errno));
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            return fail(systemReason(errno));
        }
    }
    if (systemCalls().fsync(fd_) != 0) {
        return fail(systemReason(errno));
    }
    if (!closeFile()) {
        return fail(systemReason(errno));
    }
    if (systemCalls().rename(nativePath(temporary_).constData(), nativePath(target_).constData(),
                             options_.replaceExisting ? 0 : RENAME_NOREPLACE) != 0) {
        return fail(systemReason(errno));
    }
    temporary_.clear();
    syncFolderOf(target_);
    return true;
}

bool Writer::commitInPlace() {
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(fd_, end) != 0 || systemCalls().fsync(fd_) != 0) {
        return fail(systemReason(errno));
    }
    if (!closeFile()) {
        return fail(systemReason(errno));
    }
    // The file holds its new content whole: the copy of the earlier one goes.
    ::unlink(nativePath(keptCopy_).constData());
    syncFolderOf(keptCopy_);
    keptCopy_.clear();
    targetOpened_ = false;
    return true;
}

Result write(const QString& path, const QByteArray& bytes, const Options& options) {
    Writer writer(path, options);
    if (writer.open() && writer.write(bytes)) {
        writer.commit();
    }
    return writer.result();
}

}  // namespace wholefile
