#include "host/lock_probe.h"

#include <sys/file.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

#include "files/same_file.h"
#include "files/system_calls.h"
#include "files/unique_fd.h"

namespace lockprobe {

int tryLock(const QString& path) {
    const wholefile::UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | wholefile::kOpenOwnFileFlags));
    if (!fd.valid()) {
        return errno;
    }
    // Shared: a holder's lock is exclusive all the same, and another service's take-over of a
    // lock left behind is not kept from it for longer than this call.
    return wholefile::systemCalls().flock(fd.get(), LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
}

}  // namespace lockprobe
