#include "files/leftover_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <cerrno>

#include "files/leftover_names.h"

namespace wholefile {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<LockedFile> createLocked(const QString& folder, const QString& targetName,
                                       mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(unfinishedName(targetName));
        const QByteArray native = QFile::encodeName(path);
        UniqueFd fd(::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!fd.valid()) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        // A sweep may have found the file between its making and its lock: then the sweep
        // holds the lock or has removed the file, and another name is taken.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            continue;
        }
        struct stat made {};
        struct stat named {};
        if (::fstat(fd.get(), &made) != 0 || ::lstat(native.constData(), &named) != 0 ||
            !sameFile(made, named)) {
            continue;
        }
        return LockedFile{std::move(fd), path};
    }
    errno = EEXIST;
    return std::nullopt;
}

UniqueFd lockAbandoned(int dirFd, const QString& name) {
    const QByteArray native = QFile::encodeName(name);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Open for writing where it may be: some network file systems lock only such files.
    UniqueFd fd(::openat(dirFd, native.constData(), O_RDWR | kFlags));
    if (!fd.valid()) {
        fd.reset(::openat(dirFd, native.constData(), O_RDONLY | kFlags));
    }
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return {};
    }
    // Still the file of that name, now that it is locked.
    struct stat named {};
    if (::fstatat(dirFd, native.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(opened, named)) {
        return {};
    }
    return fd;
}

}  // namespace wholefile
