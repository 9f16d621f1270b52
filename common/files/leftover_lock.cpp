#include "files/leftover_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <mutex>

#include "files/leftover_names.h"
#include "files/same_file.h"
#include "files/system_calls.h"

namespace wholefile {

namespace {

// Names tried before a save gives up: the plain one, the plain one again after its dead
// writer's file went, and tagged ones, which only a chance of one in four thousand millions
// finds taken.
constexpr int kMostNamesTried = 8;

QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

// What the entry `st` is, for a person.
QString whatItIs(const struct stat& st) {
    switch (st.st_mode & S_IFMT) {
        case S_IFIFO:
            return QStringLiteral("a FIFO");
        case S_IFLNK:
            return QStringLiteral("a symbolic link");
        case S_IFDIR:
            return QStringLiteral("a folder");
        case S_IFSOCK:
            return QStringLiteral("a socket");
        case S_IFCHR:
        case S_IFBLK:
            return QStringLiteral("a device");
        default:
            return QStringLiteral("a file of the user %1").arg(st.st_uid);
    }
}

bool nameIsFree(int dirFd, const QString& name) {
    struct stat st {};
    return ::fstatat(dirFd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
}

}  // namespace

bool noLocksError(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

QString heldByAnotherText(const QString& path, const QString& what) {
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), what);
}

QString heldEntryText(const QString& path, const QString& why) {
    struct stat st {};
    const QString what =
        ::lstat(native(path).constData(), &st) == 0 ? whatItIs(st) : QStringLiteral("an entry");
    return heldByAnotherText(path, why.isEmpty() ? what : what + QStringLiteral(": ") + why);
}

void noteOnce(QStringList* notes, const QString& text) {
    static std::mutex mutex;
    static QSet<QString>* const said = new QSet<QString>;  // never destroyed: sweeps may note
    const std::lock_guard lock(mutex);
    if (notes && !said->contains(text)) {
        said->insert(text);
        *notes << text;
    }
}

std::optional<LockedFile> createUnfinished(const QString& folder, const QString& target,
                                           QStringList* notes) {
    const UniqueFd dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        return std::nullopt;
    }
    const uid_t user = ::geteuid();
    QString tag;  // empty: the plain name
    for (int tried = 0; tried < kMostNamesTried; ++tried) {
        const QString name = unfinishedName(target, writingProgram(), user, tag);
        // Open to this user alone until it is whole: no one else can hold its lock meanwhile.
        UniqueFd fd(::openat(dir.get(), native(name).constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            if (errno != EEXIST) {
                return std::nullopt;
            }
            if (!tag.isEmpty()) {
                tag = newNameTag();
                continue;
            }
            const Probe found = probeLeftover(dir.get(), name);
            const bool own = found.st.st_uid == user;
            if (found.state == Probe::Live && own) {
                errno = EBUSY;
                return std::nullopt;
            }
            if (found.state == Probe::Abandoned) {
                // A dead writer's file of this name: removed, and the name taken again.
                if (systemCalls().unlinkat(dir.get(), native(name).constData()) == 0 ||
                    errno == ENOENT) {
                    continue;
                }
                const QString why = qt_error_string(errno);
                noteOnce(notes, heldEntryText(QDir(folder).filePath(name), why));
            } else if (found.state == Probe::Absent && nameIsFree(dir.get(), name)) {
                continue;
            } else if (found.state != Probe::NoLocks || !own) {
                noteOnce(notes, heldEntryText(QDir(folder).filePath(name)));
            }
            tag = newNameTag();
            continue;
        }
        // Only a sweep that found the file between its making and this lock can hold it, and it
        // removes it: then the name is made again.
        if (systemCalls().flock(fd.get(), LOCK_EX) != 0 && !noLocksError(errno)) {
            continue;
        }
        struct stat made {};
        struct stat named {};
        if (::fstat(fd.get(), &made) != 0 ||
            ::fstatat(dir.get(), native(name).constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameFile(made, named)) {
            continue;
        }
        return LockedFile{std::move(fd), QDir(folder).filePath(name)};
    }
    errno = EEXIST;
    return std::nullopt;
}

Probe probeLeftover(int dirFd, const QString& name) {
    const QByteArray nativeName = native(name);
    Probe probe;
    // Open for writing where it may be: some network file systems lock only such files.
    probe.fd.reset(::openat(dirFd, nativeName.constData(), O_RDWR | kOpenOwnFileFlags));
    if (!probe.fd.valid() && errno != ENOENT && errno != ELOOP) {
        probe.fd.reset(::openat(dirFd, nativeName.constData(), O_RDONLY | kOpenOwnFileFlags));
    }
    if (!probe.fd.valid()) {
        if (errno != ENOENT && errno != ELOOP && errno != ENXIO && errno != EISDIR) {
            probe.state = Probe::Unreadable;
            probe.error = errno;
            ::fstatat(dirFd, nativeName.constData(), &probe.st, AT_SYMLINK_NOFOLLOW);
        }
        return probe;
    }
    if (::fstat(probe.fd.get(), &probe.st) != 0 || !S_ISREG(probe.st.st_mode)) {
        probe.fd.reset();
        return probe;
    }
    if (systemCalls().flock(probe.fd.get(), LOCK_SH | LOCK_NB) != 0) {
        probe.state = noLocksError(errno) ? Probe::NoLocks : Probe::Live;
        probe.error = errno;
        probe.fd.reset();
        return probe;
    }
    // Still the file of that name, now that it is locked; else another took the name meanwhile,
    // and it is left to its writer.
    struct stat named {};
    if (::fstatat(dirFd, nativeName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(probe.st, named)) {
        probe.state = Probe::Live;
        probe.fd.reset();
        return probe;
    }
    probe.state = Probe::Abandoned;
    return probe;
}

}  // namespace wholefile
