#include "files/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "files/earlier_copy.h"
#include "files/leftover_lock.h"
#include "files/leftover_names.h"
#include "files/leftovers.h"
#include "files/same_file.h"
#include "files/system_calls.h"
#include "time/clock.h"

namespace wholefile {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;
constexpr int64_t kRecordingSyncMs = 1000;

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

// Why no file could be made in `folder`. A folder that may not be written is named: it is
// the cause also where the file itself may be written.
QString folderReason(const QString& folder, int error) {
    if (error != EACCES && error != EPERM && error != EROFS) {
        return systemReason(error);
    }
    return QStringLiteral("cannot make a file in the folder %1: %2")
        .arg(QDir::toNativeSeparators(folder), systemReason(error));
}

// Opens the file `path` for `flags` when it is still the one `old` describes; otherwise
// an invalid descriptor and the reason in `why` (a pipe put there meanwhile is never
// waited on).
UniqueFd openSame(const QString& path, int flags, const struct stat& old, QString* why) {
    UniqueFd fd(::open(nativePath(path).constData(), flags | kOpenOwnFileFlags));
    struct stat st {};
    if (!fd.valid()) {
        *why = systemReason(errno);
    } else if (::fstat(fd.get(), &st) != 0 || !sameFile(st, old)) {
        *why = QStringLiteral("the file was replaced while it was being saved");
        fd.reset();
    }
    return fd;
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

void Writer::writeTo(int fd) {
    file_.setDescriptor(fd);
    file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    lastSyncMs_ = appClock().elapsedMs();
}

void Writer::abandon() {
    if (file_.isOpen()) {
        file_.close();
    }
    if (!temporary_.isEmpty()) {
        systemCalls().unlinkat(AT_FDCWD, nativePath(temporary_).constData());
        temporary_.clear();
    }
    newFd_.reset();
    if (!keptCopy_.isEmpty()) {
        QString why;
        if (targetWritten_) {
            copyContent(copyFd_.get(), keptSize_, targetFd_.get(), &why);
        }
        const QString said = error_.isEmpty() ? QString() : QStringLiteral("; ");
        if (!why.isEmpty()) {
            error_ += said + QStringLiteral(
                                 "its earlier content could not be put back (%1) and is kept "
                                 "in %2")
                                 .arg(why, keptCopy_);
        } else if (systemCalls().unlinkat(AT_FDCWD, nativePath(keptCopy_).constData()) != 0) {
            // The file is as it was; the copy that stays is put back (over the same content)
            // by the next writer of the file or the next sweep.
            error_ += said + QStringLiteral("the copy of its earlier content stays in %1 (%2)")
                                 .arg(keptCopy_, systemReason(errno));
        } else {
            syncFolderOf(keptCopy_);
        }
        copyFd_.reset();
        keptCopy_.clear();
        targetWritten_ = false;
    }
    // Its lock goes with it.
    targetFd_.reset();
}

Writer::Found Writer::find(struct stat* old) const {
    if (::lstat(nativePath(target_).constData(), old) != 0) {
        return errno == ENOENT ? Found::Nothing : Found::Unreadable;
    }
    // A link that is not followed is replaced: there is no file of its own to keep.
    return S_ISLNK(old->st_mode) ? Found::ReplacedLink : Found::File;
}

bool Writer::lockTarget(const struct stat& old) {
    QString why;
    targetFd_ = openSame(target_, O_RDWR, old, &why);
    targetReadable_ = targetFd_.valid();
    if (!targetFd_.valid()) {
        targetFd_ = openSame(target_, O_WRONLY, old, &why);
    }
    if (!targetFd_.valid()) {
        return fail(why);
    }
    if (systemCalls().flock(targetFd_.get(), LOCK_EX | LOCK_NB) != 0 && !noLocksError(errno)) {
        return fail(errno == EWOULDBLOCK
                        ? QStringLiteral("another program is saving it at this moment")
                        : systemReason(errno));
    }
    return true;
}

bool Writer::createNew(mode_t mode) {
    const QFileInfo target(target_);
    std::optional<LockedFile> made =
        createLocked(target.absolutePath(),
                     unfinishedName(target.fileName(), writingProgram(), ::geteuid()), mode);
    if (!made) {
        return fail(errno == EBUSY ? QStringLiteral("another program is saving it at this moment")
                                   : folderReason(target.absolutePath(), errno));
    }
    newFd_ = std::move(made->fd);
    temporary_ = made->path;
    return true;
}

bool Writer::takeOwner(const struct stat& old) {
    struct stat made {};
    if (::fstat(newFd_.get(), &made) != 0) {
        return false;
    }
    return (made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
           systemCalls().fchown(newFd_.get(), old.st_uid, old.st_gid) == 0;
}

bool Writer::open() {
    abandon();
    error_.clear();
    target_ = targetOf(path_, options_.followLink);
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
        if (!S_ISREG(old.st_mode)) {
            return fail(QStringLiteral("is not a regular file"));
        }
        // A file its owner may not write was made read-only on purpose: not even root
        // replaces it.
        if ((old.st_mode & S_IWUSR) == 0 ||
            ::faccessat(AT_FDCWD, nativePath(target_).constData(), W_OK, AT_EACCESS) != 0) {
            return fail(QStringLiteral("the file is read-only: ") + systemReason(EACCES));
        }
        if (!lockTarget(old)) {
            return false;
        }
    }
    // What earlier writers of this file left goes first: a copy of its earlier content goes
    // back before this save, so that it never goes back over it.
    const Cleared earlier = options_.replaceExisting ? settle(target_, targetFd_.get()) : Cleared{};
    // Until it has the target's owner and group, the new file is open to its maker alone.
    if (!createNew(found == Found::File ? old.st_mode & S_IRWXU : options_.newFileMode)) {
        return false;
    }
    if (found == Found::File) {
        if (!takeOwner(old)) {
            return errno == EPERM ? openInPlace(old, earlier.notPutBack) : fail(ownerReason(errno));
        }
        if (::fchmod(newFd_.get(), old.st_mode & 07777) != 0) {
            return fail(systemReason(errno));
        }
    }
    writeTo(newFd_.get());
    return true;
}

bool Writer::openInPlace(const struct stat& old, const QStringList& notPutBack) {
    // Written in place, the file would have an earlier copy go back over it.
    if (!notPutBack.isEmpty()) {
        return fail(QStringLiteral("an earlier save of it was cut off, and the copy of its "
                                   "earlier content cannot be put back: ") +
                    notPutBack.join(QStringLiteral("; ")));
    }
    if (!targetReadable_) {
        return fail(QStringLiteral("a copy of its earlier content cannot be kept: ") +
                    systemReason(EACCES));
    }
    // The unfinished file becomes the copy: as open as the file it copies and no more, and open
    // to those who may read or write that file. Its group is the file's where this user is in
    // it; otherwise the members of its group are as anyone to the file, and get what anyone may.
    const bool group = systemCalls().fchown(newFd_.get(), uid_t(-1), old.st_gid) == 0;
    const mode_t others = old.st_mode & (S_IROTH | S_IWOTH);
    const mode_t groups = group ? old.st_mode & (S_IRGRP | S_IWGRP) : others << 3;
    if (::fchmod(newFd_.get(), S_IRUSR | S_IWUSR | groups | others) != 0) {
        return fail(systemReason(errno));
    }
    QString why;
    const QString name = QFileInfo(target_).fileName();
    if (!writeEarlierCopy(targetFd_.get(), newFd_.get(), name, &keptSize_, &why)) {
        return fail(why);
    }
    // Once whole and synced, the copy takes the name that is put back.
    const QString kept =
        QDir(QFileInfo(target_).absolutePath()).filePath(earlierCopyName(name, writingProgram()));
    if (moveNoReplace(nativePath(temporary_).constData(), nativePath(kept).constData()) != 0) {
        return fail(QStringLiteral("a copy of its earlier content cannot be kept as %1: %2")
                        .arg(kept, systemReason(errno)));
    }
    temporary_.clear();
    copyFd_ = std::move(newFd_);
    keptCopy_ = kept;
    syncFolderOf(keptCopy_);
    if (::lseek(targetFd_.get(), 0, SEEK_SET) != 0) {
        return fail(systemReason(errno));
    }
    targetWritten_ = true;
    writeTo(targetFd_.get());
    return true;
}

bool Writer::syncRecording() {
    const int64_t now = appClock().elapsedMs();
    if (!options_.recording || now - lastSyncMs_ < kRecordingSyncMs) {
        return true;
    }
    lastSyncMs_ = now;
    if (!file_.writeGathered()) {
        return fail(file_.errorString());
    }
    return systemCalls().fsync(targetWritten_ ? targetFd_.get() : newFd_.get()) == 0 ||
           fail(systemReason(errno));
}

bool Writer::write(const QByteArray& bytes) {
    if (!error_.isEmpty()) {
        return false;
    }
    if (!file_.isOpen()) {
        return fail(QStringLiteral("not open"));
    }
    return checked(file_.write(bytes) == bytes.size()) && syncRecording();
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
        if (::fchmod(newFd_.get(), old.st_mode & 07777) != 0) {
            return fail(systemReason(errno));
        }
    }
    if (systemCalls().fsync(newFd_.get()) != 0) {
        return fail(systemReason(errno));
    }
    // The file stays open, and locked, until it has its name: a sweep never takes it for
    // a dead writer's.
    const QByteArray from = nativePath(temporary_);
    const QByteArray to = nativePath(target_);
    if ((options_.replaceExisting ? systemCalls().rename(from.constData(), to.constData(), 0)
                                  : moveNoReplace(from.constData(), to.constData())) != 0) {
        return fail(systemReason(errno));
    }
    temporary_.clear();
    file_.close();
    // Its bytes are on the disk already (synced above): a close can lose none of them.
    newFd_.reset();
    targetFd_.reset();
    syncFolderOf(target_);
    return true;
}

bool Writer::commitInPlace() {
    const off_t end = ::lseek(targetFd_.get(), 0, SEEK_CUR);
    if (end < 0 || systemCalls().ftruncate(targetFd_.get(), end) != 0 ||
        systemCalls().fsync(targetFd_.get()) != 0) {
        return fail(systemReason(errno));
    }
    file_.close();
    // The file holds its new content whole: the copy of the earlier one goes. A copy that
    // stayed would be put back over this save, so a copy that cannot go fails the save.
    if (systemCalls().unlinkat(AT_FDCWD, nativePath(keptCopy_).constData()) != 0) {
        return fail(QStringLiteral("the copy of its earlier content cannot be removed: ") +
                    systemReason(errno));
    }
    syncFolderOf(keptCopy_);
    copyFd_.reset();
    keptCopy_.clear();
    targetWritten_ = false;
    // Synced above: a close can lose nothing.
    targetFd_.reset();
    return true;
}

QString targetOf(const QString& path, bool followLink) {
    const QFileInfo given(path);
    if (!followLink || !given.isSymLink()) {
        return path;
    }
    const QString canonical = given.canonicalFilePath();
    return canonical.isEmpty() ? given.symLinkTarget() : canonical;
}

Result write(const QString& path, const QByteArray& bytes, const Options& options) {
    Writer writer(path, options);
    if (writer.open() && writer.write(bytes)) {
        writer.commit();
    }
    return writer.result();
}

}  // namespace wholefile
