#include "files/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

namespace wholefile {

namespace {

int renameInFolder(const char* from, const char* to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

}  // namespace

SystemCalls systemsOwnCalls() {
    return {::write, ::pwrite, ::fsync, renameInFolder};
}

SystemCalls& systemCalls() {
    static SystemCalls calls = systemsOwnCalls();
    return calls;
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
