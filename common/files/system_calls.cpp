#include "files/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    return {::write, ::pwrite,       ::fsync,  ::ftruncate, renameInFolder,
            ::link,  unlinkInFolder, ::fchown, ::flock};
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
        if (calls.unlinkat(AT_FDCWD, from) != 0) {
            // The file has its new name already. The old one stays a second name of the same
            // file, which a settle of the file removes (files/leftovers.h): nothing of it is lost.
        }
        return 0;
    }
    if (!notSupported(errno)) {
        return -1;
    }
    // Only a rename is left, which replaces what has the name: it goes ahead once nothing has.
    // (A file made under that name in the instant between would be replaced; the programs give
    // files of their own making names no other writer gives.)
    struct stat st {};
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT) {
        return -1;
    }
    return calls.rename(from, to, 0);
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
