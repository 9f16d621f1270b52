#include "files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "files/leftover_lock.h"
#include "files/system_calls.h"
#include "files/unique_fd.h"

namespace wholefile {

namespace {

QString reason(int error) {
    return qt_error_string(error);
}

// The names in the folder `dirFd`, in order.
QStringList namesIn(int dirFd) {
    QStringList names;
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    names.sort();
    return names;
}

// Puts the earlier content of `leftover.target` back from the copy `name`, locked as
// `copy`, and removes the copy.
QString putBack(int dirFd, const QString& folder, const QString& name, const Leftover& leftover,
                const UniqueFd& copy) {
    const QByteArray target = QFile::encodeName(leftover.target);
    struct stat st {};
    if (::fstatat(dirFd, target.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // The file is gone: its earlier content takes its name again.
        if (errno != ENOENT ||
            moveNoReplace(QFile::encodeName(QDir(folder).filePath(name)).constData(),
                          QFile::encodeName(QDir(folder).filePath(leftover.target)).constData()) !=
                0) {
            return reason(errno);
        }
        systemCalls().fsync(dirFd);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        return QStringLiteral("%1 is no longer a regular file").arg(leftover.target);
    }
    UniqueFd to(::openat(dirFd, target.constData(),
                         O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    QString why;
    if (!to.valid()) {
        return reason(errno);
    }
    if (!copyWhole(copy.get(), to.get(), &why)) {
        return why;
    }
    if (!to.reset()) {
        return reason(errno);
    }
    // Once the file holds its earlier content again, the copy goes; a copy left would put
    // that content back over a later save.
    if (systemCalls().unlinkat(dirFd, QFile::encodeName(name).constData()) != 0) {
        return QStringLiteral(
                   "the file has its earlier content again, but the copy cannot be "
                   "removed: ") +
               reason(errno);
    }
    systemCalls().fsync(dirFd);
    return {};
}

Cleared clearIn(const QString& folder, const QString* onlyTarget, const KeepUnfinished& keep) {
    Cleared cleared;
    UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        if (errno != ENOENT) {
            cleared.failed << folder + QStringLiteral(": ") + reason(errno);
        }
        return cleared;
    }
    // A file's leftovers all start with its name between dots.
    const QString prefix =
        onlyTarget ? QLatin1Char('.') + *onlyTarget + QLatin1Char('.') : QStringLiteral(".");
    for (const QString& name : namesIn(dir.get())) {
        if (!name.startsWith(prefix)) {
            continue;
        }
        const std::optional<Leftover> leftover = leftoverOf(name);
        if (!leftover || (onlyTarget && leftover->target != *onlyTarget)) {
            continue;
        }
        const UniqueFd locked = lockAbandoned(dir.get(), name);
        if (!locked.valid()) {
            continue;  // its writer is at work, or it is no file of ours to prove dead
        }
        if (leftover->kind == LeftoverKind::EarlierCopy) {
            const QString why = putBack(dir.get(), folder, name, *leftover, locked);
            (why.isEmpty() ? cleared.putBack : cleared.notPutBack)
                << (why.isEmpty() ? leftover->target : name + QStringLiteral(": ") + why);
            continue;
        }
        QString why;
        if (keep) {
            if (const std::optional<QString> kept =
                    keep(locked.get(), QDir(folder).filePath(name), *leftover, &why)) {
                cleared.kept << *kept;
                continue;
            }
        }
        if (why.isEmpty() &&
            systemCalls().unlinkat(dir.get(), QFile::encodeName(name).constData()) != 0) {
            why = reason(errno);
        }
        (why.isEmpty() ? cleared.removed : cleared.failed)
            << (why.isEmpty() ? name : name + QStringLiteral(": ") + why);
    }
    if (!cleared.removed.isEmpty()) {
        systemCalls().fsync(dir.get());
    }
    return cleared;
}

}  // namespace

Cleared clearLeftovers(const QString& folder, const KeepUnfinished& keep) {
    return clearIn(folder, nullptr, keep);
}

Cleared settle(const QString& path) {
    const QFileInfo file(path);
    const QString target = file.fileName();
    return clearIn(file.absolutePath(), &target, {});
}

bool copyWhole(int from, int to, QString* why) {
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = reason(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t n =
                systemCalls().pwrite(to, buffer.constData() + done, size_t(got - done), at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                *why = reason(n < 0 ? errno : ENOSPC);
                return false;
            }
            done += n;
            at += n;
        }
    }
    if (::ftruncate(to, at) != 0 || systemCalls().fsync(to) != 0) {
        *why = reason(errno);
        return false;
    }
    return true;
}

}  // namespace wholefile
