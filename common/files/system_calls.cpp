#include "files/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace wholefile {

namespace {

int renameInFolder(const char* from, const char* to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int unlinkInFolder(int dirFd, const char* name) {
    return ::unlinkat(dirFd, name, 0);
}

// The answers of a file system that cannot do what was asked, as opposed to a refusal.
bool notSupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

}  // namespace

SystemCalls systemsOwnCalls() {
    return {::write, ::pwrite, ::fsync, renameInFolder, ::link, unlinkInFolder};
}

SystemCalls& systemCalls() {
    static SystemCalls calls = systemsOwnCalls();
    return calls;
}

int moveNoReplace(const char* from, const char* to) {
    const SystemCalls& calls = systemCalls();
    if (calls.rename(from, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (calls.link(from, to) == 0) {
        // The file has its new name; an old name that stays is a leftover the next sweep
        // removes.
        ::unlink(from);
        return 0;
    }
    if (!notSupported(errno)) {
        return -1;
    }
    const int taken = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (taken < 0) {
        return -1;
    }
    ::close(taken);
    if (calls.rename(from, to, 0) != 0) {
        const int error = errno;
        ::unlink(to);
        errno = error;
        return -1;
    }
    return 0;
}

void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        systemCalls().fsync(fd);
        ::close(fd);
    }
}

}  // namespace wholefile
