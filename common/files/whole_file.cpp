#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace wholefile {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;

QString systemReason(int error) {
    return qt_error_string(error);
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// A name for the temporary file no file in `folder` has: hidden, after the target's name.
QString temporaryName(const QString& folder, const QString& targetName) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        suffix +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    }
    return QDir(folder).filePath(QLatin1Char('.') + targetName + QLatin1Char('.') + suffix);
}

// Syncs the folder, so that the rename outlives a power cut. Some file systems cannot sync a
// folder; the file is in place either way.
void syncFolder(const QString& folder) {
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

qint64 FileDescriptorDevice::writeData(const char* data, qint64 size) {
    if (failed_) {
        return -1;
    }
    gathered_.append(data, size);
    return gathered_.size() < kPieceBytes || writeGathered() ? size : -1;
}

bool FileDescriptorDevice::writeGathered() {
    for (qsizetype done = 0; !failed_ && done < gathered_.size();) {
        const ssize_t n =
            ::write(fd_, gathered_.constData() + done, size_t(gathered_.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed_ = true;
            setErrorString(systemReason(n < 0 ? errno : ENOSPC));
        }
        done += n;
    }
    gathered_.clear();
    return !failed_;
}

Writer::Writer(const QString& path, const Options& options) : path_(path), options_(options) {}

Writer::~Writer() {
    removeTemporary();
}

bool Writer::fail(const QString& why) {
    if (error_.isEmpty()) {
        error_ = why.isEmpty() ? QStringLiteral("failed") : why;
    }
    removeTemporary();
    return false;
}

void Writer::removeTemporary() {
    if (file_.isOpen()) {
        file_.close();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(nativePath(temporary_).constData());
        temporary_.clear();
    }
}

bool Writer::existingFile(struct stat* old) const {
    errno = 0;
    if (::lstat(nativePath(target_).constData(), old) != 0) {
        return false;
    }
    // A link that is not followed is replaced: there is no file of its own to keep.
    return !S_ISLNK(old->st_mode);
}

bool Writer::open() {
    const QFileInfo given(path_);
    target_ = path_;
    if (options_.followLink && given.isSymLink()) {
        const QString canonical = given.canonicalFilePath();
        target_ = canonical.isEmpty() ? given.symLinkTarget() : canonical;
    }
    struct stat old {};
    if (existingFile(&old)) {
        if (S_ISDIR(old.st_mode)) {
            return fail(QStringLiteral("is a folder"));
        }
        // A file its owner may not write was made read-only on purpose: not even root
        // replaces it.
        if ((old.st_mode & S_IWUSR) == 0 ||
            ::faccessat(AT_FDCWD, nativePath(target_).constData(), W_OK, AT_EACCESS) != 0) {
            return fail(QStringLiteral("the file is read-only: ") + systemReason(EACCES));
        }
    } else if (errno != ENOENT && errno != 0) {
        return fail(systemReason(errno));
    }
    const QFileInfo target(target_);
    const QString folder =
        options_.stagingFolder.isEmpty() ? target.absolutePath() : options_.stagingFolder;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const QString name = temporaryName(folder, target.fileName());
        fd_ = ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     options_.newFileMode);
        if (fd_ >= 0) {
            temporary_ = name;
        } else if (errno != EEXIST) {
            return fail(systemReason(errno));
        }
    }
    if (fd_ < 0) {
        return fail(systemReason(EEXIST));
    }
    file_.setDescriptor(fd_);
    file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool Writer::write(const QByteArray& bytes) {
    if (!error_.isEmpty() || !file_.isOpen()) {
        return false;
    }
    if (file_.write(bytes) != bytes.size()) {
        return fail(file_.errorString());
    }
    return true;
}

void Writer::cancel() {
    removeTemporary();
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
    if (::fsync(fd_) != 0) {
        return fail(systemReason(errno));
    }
    struct stat old {};
    if (existingFile(&old)) {
        struct stat made {};
        if (::fstat(fd_, &made) != 0) {
            return fail(systemReason(errno));
        }
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            return fail(QStringLiteral("cannot give it the owner and group of the file it "
                                       "replaces: ") +
                        systemReason(errno));
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            return fail(systemReason(errno));
        }
    }
    file_.close();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        return fail(systemReason(errno));
    }
    if (::rename(nativePath(temporary_).constData(), nativePath(target_).constData()) != 0) {
        return fail(systemReason(errno));
    }
    temporary_.clear();
    syncFolder(QFileInfo(target_).absolutePath());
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
