#include "files/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "files/earlier_copy.h"
#include "files/leftover_lock.h"
#include "files/leftover_names.h"
#include "files/leftovers.h"
#include "files/read_regular.h"
#include "files/same_file.h"
#include "files/system_calls.h"
#include "time/clock.h"

namespace wholefile {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;
constexpr int64_t kRecordingSyncMs = 1000;
constexpr int64_t kOtherSaveRetryMs = 20;
// Names a journal tries: the plain one, then ones with a tag, which only a chance of one in four
// thousand millions finds taken.
constexpr int kMostJournalNames = 8;

QString systemReason(int error) {
    return qt_error_string(error);
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// The process's umask, which a file made open to its maker alone and given its mode afterwards
// must still honour. Linux tells it in /proc/self/status; where it does not, the usual one.
mode_t processUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return mode_t(mask & 0777);
                }
            }
        }
    }
    return 022;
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

Writer::Opened Writer::failOpen(const QString& why) {
    fail(why);
    return Opened::No;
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
    if (!journal_.isEmpty()) {
        QString why;
        if (targetWritten_) {
            copyContent(newFd_.get(), newSize_, earlierSize_, targetFd_.get(), &why);
        }
        const QString said = error_.isEmpty() ? QString() : QStringLiteral("; ");
        if (!why.isEmpty()) {
            // The journal stays: the next settle puts the earlier content back.
            error_ += said + QStringLiteral(
                                 "its earlier content could not be put back (%1) and is kept "
                                 "in %2")
                                 .arg(why, journal_);
        } else if (systemCalls().unlinkat(AT_FDCWD, nativePath(journal_).constData()) == 0) {
            syncFolderOf(journal_);
        }
        // A journal that could not be removed does no harm: the file holds its earlier content,
        // over which a settle only removes it.
        journal_.clear();
        targetWritten_ = false;
    }
    inPlace_ = false;
    newFd_.reset();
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

Writer::Opened Writer::lockTarget(const struct stat& old) {
    QString why;
    targetFd_ = openSame(target_, O_RDWR, old, &why);
    targetReadable_ = targetFd_.valid();
    if (!targetFd_.valid()) {
        targetFd_ = openSame(target_, O_WRONLY, old, &why);
    }
    if (!targetFd_.valid()) {
        return failOpen(why);
    }
    if (systemCalls().flock(targetFd_.get(), LOCK_EX | LOCK_NB) != 0 && !noLocksError(errno)) {
        if (errno == EWOULDBLOCK) {
            targetFd_.reset();
            return Opened::Busy;
        }
        return failOpen(systemReason(errno));
    }
    return Opened::Yes;
}

Writer::Opened Writer::createNew() {
    const QFileInfo target(target_);
    std::optional<LockedFile> made =
        createUnfinished(target.absolutePath(), target.fileName(), &notes_);
    if (!made) {
        if (errno == EBUSY) {
            return Opened::Busy;
        }
        return failOpen(folderReason(target.absolutePath(), errno));
    }
    newFd_ = std::move(made->fd);
    temporary_ = made->path;
    return Opened::Yes;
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
    notes_.clear();
    Clock& clock = appClock();
    const int64_t deadline = clock.elapsedMs() + options_.waitForOtherSaveMs;
    for (;;) {
        const Opened opened = tryOpen();
        if (opened != Opened::Busy) {
            return opened == Opened::Yes;
        }
        const int64_t left = deadline - clock.elapsedMs();
        if (left <= 0) {
            return fail(QStringLiteral("another program is saving it at this moment"));
        }
        clock.sleepFor(std::min(kOtherSaveRetryMs, left));
    }
}

Writer::Opened Writer::tryOpen() {
    abandon();
    error_.clear();
    target_ = targetOf(path_, options_.followLink);
    const Found found = find(&old_);
    if (found == Found::Unreadable) {
        return failOpen(systemReason(errno));
    }
    if (found != Found::Nothing && !options_.replaceExisting) {
        return failOpen(systemReason(EEXIST));
    }
    if (found == Found::File) {
        if (S_ISDIR(old_.st_mode)) {
            return failOpen(QStringLiteral("is a folder"));
        }
        if (!S_ISREG(old_.st_mode)) {
            return failOpen(files::ReadRefusal{old_.st_mode & S_IFMT, 0}.text());
        }
        // A file its owner may not write was made read-only on purpose: not even root
        // replaces it.
        if ((old_.st_mode & S_IWUSR) == 0 ||
            ::faccessat(AT_FDCWD, nativePath(target_).constData(), W_OK, AT_EACCESS) != 0) {
            return failOpen(QStringLiteral("the file is read-only: ") + systemReason(EACCES));
        }
        if (const Opened locked = lockTarget(old_); locked != Opened::Yes) {
            return locked;
        }
    }
    // What earlier writers of this file left goes first: a cut save in place gets its earlier
    // content back before this save reads or writes the file.
    if (options_.replaceExisting) {
        notes_ << settle(target_, targetFd_.get()).notes;
    }
    if (const Opened made = createNew(); made != Opened::Yes) {
        return made;
    }
    if (found == Found::File) {
        if (!takeOwner(old_)) {
            if (errno != EPERM) {
                return failOpen(ownerReason(errno));
            }
            if (!targetReadable_) {
                return failOpen(QStringLiteral("a copy of its earlier content cannot be kept: ") +
                                systemReason(EACCES));
            }
            // Written in place at commit(); until then the new content is gathered here.
            inPlace_ = true;
        } else if (::fchmod(newFd_.get(), old_.st_mode & 07777) != 0) {
            return failOpen(systemReason(errno));
        }
    } else if (::fchmod(newFd_.get(), options_.newFileMode & 0777 & ~processUmask()) != 0) {
        return failOpen(systemReason(errno));
    }
    writeTo(newFd_.get());
    return Opened::Yes;
}

std::optional<QByteArray> Writer::currentContent() {
    if (!error_.isEmpty()) {
        return std::nullopt;
    }
    if (!targetFd_.valid()) {
        return QByteArray();
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(targetFd_.get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(systemReason(errno));
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, n);
        at += n;
    }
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
    return systemCalls().fsync(newFd_.get()) == 0 || fail(systemReason(errno));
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
    file_.close();
    if (inPlace_) {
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
    // Its bytes are on the disk already (synced above): a close can lose none of them.
    newFd_.reset();
    targetFd_.reset();
    syncFolderOf(target_);
    return true;
}

bool Writer::commitInPlace() {
    struct stat made {};
    if (::fstat(newFd_.get(), &made) != 0) {
        return fail(systemReason(errno));
    }
    newSize_ = made.st_size;
    // The journal is as open as the file and no more, and open to those who may read or write
    // the file, so that whoever opens it next can put its earlier content back. Its group is the
    // file's where this user is in it; otherwise the members of the file's group are as anyone
    // to the file, and get what anyone may.
    const bool group = systemCalls().fchown(newFd_.get(), uid_t(-1), old_.st_gid) == 0;
    const mode_t others = old_.st_mode & (S_IROTH | S_IWOTH);
    const mode_t groups = group ? old_.st_mode & (S_IRGRP | S_IWGRP) : others << 3;
    if (::fchmod(newFd_.get(), S_IRUSR | S_IWUSR | groups | others) != 0) {
        return fail(systemReason(errno));
    }
    QString why;
    earlierSize_ = appendEarlierContent(newFd_.get(), newSize_, targetFd_.get(),
                                        QFileInfo(target_).fileName(), &why);
    if (earlierSize_ < 0) {
        return fail(why);
    }
    if (!nameJournal()) {
        return false;
    }
    // From here on a kill leaves a file that the next settle gives its earlier content back.
    targetWritten_ = true;
    if (!copyContent(newFd_.get(), 0, newSize_, targetFd_.get(), &why)) {
        return fail(why);
    }
    targetWritten_ = false;
    // The file holds its new content whole: the journal goes. One that cannot go does no harm:
    // over the new content a settle only removes it.
    if (systemCalls().unlinkat(AT_FDCWD, nativePath(journal_).constData()) == 0) {
        syncFolderOf(journal_);
    } else {
        const QString text = heldByAnotherText(
            journal_, QStringLiteral("the journal of this save: %1").arg(systemReason(errno)));
        noteOnce(&notes_, text);
    }
    journal_.clear();
    newFd_.reset();
    // Synced above: a close can lose nothing.
    targetFd_.reset();
    return true;
}

bool Writer::nameJournal() {
    const QFileInfo target(target_);
    const QDir folder(target.absolutePath());
    const uid_t user = ::geteuid();
    QString tag;
    for (int tried = 0; tried < kMostJournalNames; ++tried) {
        const QString name =
            folder.filePath(earlierCopyName(target.fileName(), writingProgram(), user, tag));
        // Once whole and synced, the journal takes the name a settle looks for.
        if (moveNoReplace(nativePath(temporary_).constData(), nativePath(name).constData()) == 0) {
            temporary_.clear();
            journal_ = name;
            syncFolderOf(journal_);
            return true;
        }
        if (errno != EEXIST) {
            return fail(QStringLiteral("a copy of its earlier content cannot be kept as %1: %2")
                            .arg(name, systemReason(errno)));
        }
        if (tag.isEmpty()) {
            // The settle at open() removed every journal of its own: what stays is another's.
            const QString text = heldEntryText(name);
            noteOnce(&notes_, text);
        }
        tag = newNameTag();
    }
    return fail(QStringLiteral("a copy of its earlier content cannot be kept beside it: ") +
                systemReason(EEXIST));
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
    Result result = writer.result();
    result.notes = writer.notes();
    return result;
}

}  // namespace wholefile
