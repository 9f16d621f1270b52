#include "files/leftover_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <cerrno>

#include "files/same_file.h"
#include "files/system_calls.h"

namespace wholefile {

bool noLocksError(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

std::optional<LockedFile> createLocked(const QString& folder, const QString& name, mode_t mode) {
    const QString path = QDir(folder).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd fd(::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!fd.valid()) {
            if (errno != EEXIST) {
                return std::nullopt;
            }
            // A writer of this name before: gone when it is dead, and the name taken again. One
            // whose lock is held (a sweep about to remove it, or a live writer of the same new
            // file) is waited for, and the name tried again.
            const UniqueFd dir(
                ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const Probe found = dir.valid() ? probeLeftover(dir.get(), name) : Probe{};
            if (found.state == Probe::Live) {
                const UniqueFd held(::openat(dir.get(), QFile::encodeName(name).constData(),
                                             O_RDONLY | kOpenOwnFileFlags));
                if (held.valid()) {
                    systemCalls().flock(held.get(), LOCK_EX);
                }
                continue;
            }
            if (found.state != Probe::Abandoned ||
                systemCalls().unlinkat(dir.get(), QFile::encodeName(name).constData()) != 0) {
                errno = EEXIST;
                return std::nullopt;
            }
            continue;
        }
        // A sweep may have found the file between its making and its lock, and removes it: the
        // writer waits the instant the sweep holds it, then finds it gone and makes it again.
        if (systemCalls().flock(fd.get(), LOCK_EX) != 0 && !noLocksError(errno)) {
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
    errno = EBUSY;
    return std::nullopt;
}

Probe probeLeftover(int dirFd, const QString& name) {
    const QByteArray native = QFile::encodeName(name);
    Probe probe;
    // Open for writing where it may be: some network file systems lock only such files.
    probe.fd.reset(::openat(dirFd, native.constData(), O_RDWR | kOpenOwnFileFlags));
    if (!probe.fd.valid() && errno != ENOENT && errno != ELOOP) {
        probe.fd.reset(::openat(dirFd, native.constData(), O_RDONLY | kOpenOwnFileFlags));
    }
    if (!probe.fd.valid()) {
        if (errno != ENOENT && errno != ELOOP && errno != ENXIO && errno != EISDIR) {
            probe.state = Probe::Unreadable;
            probe.error = errno;
        }
        return probe;
    }
    struct stat opened {};
    if (::fstat(probe.fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        probe.fd.reset();
        return probe;
    }
    if (systemCalls().flock(probe.fd.get(), LOCK_EX | LOCK_NB) != 0) {
        probe.state = noLocksError(errno) ? Probe::NoLocks : Probe::Live;
        probe.error = errno;
        probe.fd.reset();
        return probe;
    }
    // Still the file of that name, now that it is locked; else another took the name meanwhile,
    // and it is left to its writer.
    struct stat named {};
    if (::fstatat(dirFd, native.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(opened, named)) {
        probe.state = Probe::Live;
        probe.fd.reset();
        return probe;
    }
    probe.state = Probe::Abandoned;
    return probe;
}

}  // namespace wholefile
