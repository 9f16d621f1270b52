#include "files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "files/earlier_copy.h"
#include "files/leftover_lock.h"
#include "files/same_file.h"
#include "files/system_calls.h"
#include "files/unique_fd.h"
#include "time/clock.h"

namespace wholefile {

namespace {

constexpr int kMostKeptNames = 100;

QString reason(int error) {
    return qt_error_string(error);
}

QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

QString line(const QString& name, const QString& why) {
    return name + QStringLiteral(": ") + why;
}

QString noLocksText(const QString& folder, int error) {
    return QStringLiteral(
               "left as it is: the file system of %1 cannot lock files (%2), so whether its "
               "writer still runs cannot be told")
        .arg(QDir::toNativeSeparators(folder), reason(error));
}

// The regular files of the folder `dirFd` whose names a writer of ours gives.
QStringList leftoverNamesIn(int dirFd) {
    QStringList names;
    const int copy = ::dup(dirFd);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) {
            ::close(copy);
        }
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (leftoverOf(name)) {
                names << name;
            }
        }
    }
    ::closedir(dir);
    names.sort();
    return names;
}

class Settler {
public:
    Settler(const QString& folder, int dirFd, Cleared& cleared)
        : folder_(folder), dir_(dirFd), cleared_(cleared) {}

    void clearUnfinished(const QString& name, const Leftover& leftover,
                         const KeepUnfinished& keep) {
        const Probe found = probeLeftover(dir_, name);
        if (!acted(name, found)) {
            return;
        }
        QString why;
        if (keep && !secondNameOfTarget(found.fd.get(), leftover)) {
            if (const std::optional<QString> kept =
                    keep(found.fd.get(), QDir(folder_).filePath(name), leftover, &why)) {
                cleared_.kept << *kept;
                return;
            }
        }
        if (why.isEmpty() && systemCalls().unlinkat(dir_, native(name).constData()) != 0) {
            why = reason(errno);
        }
        if (!why.isEmpty()) {
            cleared_.failed << line(name, why);
            return;
        }
        cleared_.removed << name;
        systemCalls().fsync(dir_);
    }

    void settleCopy(const QString& name, const QString& program, int heldTarget) {
        const Probe found = probeLeftover(dir_, name);
        if (found.state == Probe::Unreadable) {
            // It may hold the file's earlier content: a save in place must not go over it.
            cleared_.notPutBack << line(name,
                                        QStringLiteral("cannot be read: ") + reason(found.error));
            return;
        }
        if (!acted(name, found)) {
            return;
        }
        const int copy = found.fd.get();
        const std::optional<CopyTrailer> trailer = readTrailer(copy);
        if (!trailer) {
            struct stat st {};
            if (::fstat(copy, &st) == 0 && st.st_size == 0) {
                // Emptied once its content had gone back: nothing to keep.
                systemCalls().unlinkat(dir_, native(name).constData());
            } else {
                cleared_.failed << line(name, QStringLiteral("cannot show that it is whole, "
                                                             "and is left as it is"));
            }
            return;
        }
        if (earlierCopyName(trailer->target, program) != name) {
            cleared_.failed << line(name, QStringLiteral("is a copy of another file, and is left "
                                                         "as it is"));
            return;
        }
        UniqueFd opened;
        int target = heldTarget;
        if (target < 0) {
            opened.reset(
                ::openat(dir_, native(trailer->target).constData(), O_RDWR | kOpenOwnFileFlags));
            target = opened.get();
        }
        if (target < 0) {
            const int error = errno;
            const std::optional<FileIdentity> there = identityAt(dir_, trailer->target);
            if (there && there->sameFileAs(trailer->madeFrom)) {
                cleared_.notPutBack << line(name, reason(error));
            } else {
                keepAside(name, copy, *trailer);
            }
            return;
        }
        const std::optional<FileIdentity> now = identityOf(target);
        if (!now || !now->sameFileAs(trailer->madeFrom)) {
            keepAside(name, copy, *trailer);
            return;
        }
        if (heldTarget < 0 && systemCalls().flock(target, LOCK_EX | LOCK_NB) != 0 &&
            !noLocksError(errno)) {
            return;  // a save of the file is at work: it settles the copy itself
        }
        QString why;
        if (!copyContent(copy, trailer->contentSize, target, &why)) {
            cleared_.notPutBack << line(name, why);
            return;
        }
        cleared_.putBack << trailer->target;
        // The file has its earlier content again: the copy goes, or where it may not (a
        // colleague's, in a folder with the sticky bit), it is emptied, so that it never goes
        // back over a later save.
        if (systemCalls().unlinkat(dir_, native(name).constData()) == 0) {
            systemCalls().fsync(dir_);
        } else if (const int error = errno;
                   systemCalls().ftruncate(copy, 0) != 0 || systemCalls().fsync(copy) != 0) {
            cleared_.failed << line(name,
                                    QStringLiteral("the file has its earlier content again, but "
                                                   "the copy can be neither removed (%1) nor "
                                                   "emptied (%2)")
                                        .arg(reason(error), reason(errno)));
        }
    }

private:
    // Whether `found` is a dead writer's file to act on; what stops that is noted.
    bool acted(const QString& name, const Probe& found) {
        switch (found.state) {
            case Probe::Absent:
            case Probe::Live:
                return false;
            case Probe::Unreadable:
                cleared_.failed << line(name, reason(found.error));
                return false;
            case Probe::NoLocks:
                cleared_.failed << line(name, noLocksText(folder_, found.error));
                return false;
            case Probe::Abandoned:
                return true;
        }
        return false;
    }

    // Whether the unfinished file `fd` is its target itself under a second name (a move by
    // link() cut off before the old name went): then only that name goes.
    bool secondNameOfTarget(int fd, const Leftover& leftover) const {
        struct stat own {};
        struct stat target {};
        return ::fstat(fd, &own) == 0 &&
               ::fstatat(dir_, native(leftover.target).constData(), &target, AT_SYMLINK_NOFOLLOW) ==
                   0 &&
               sameFile(own, target);
    }

    // The copy `name` belongs to a file that was replaced or removed since it was made: it
    // never goes back, and is kept beside that file under a plain name, as its content alone.
    void keepAside(const QString& name, int copy, const CopyTrailer& trailer) {
        const QString when = keptAsideName(trailer.target, appClock().now());
        for (int n = 1; n <= kMostKeptNames; ++n) {
            const QString kept = n == 1 ? when : when + QLatin1Char('-') + QString::number(n);
            if (moveNoReplace(native(QDir(folder_).filePath(name)).constData(),
                              native(QDir(folder_).filePath(kept)).constData()) == 0) {
                // Where the copy may be written, the trailer goes; otherwise it stays at its end.
                systemCalls().ftruncate(copy, off_t(trailer.contentSize));
                systemCalls().fsync(dir_);
                cleared_.keptAside << kept;
                return;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        cleared_.failed << line(name, QStringLiteral("was not put back, since %1 was replaced "
                                                     "after it was made, and cannot be moved "
                                                     "aside: %2")
                                          .arg(trailer.target, reason(errno)));
    }

    QString folder_;
    int dir_;
    Cleared& cleared_;
};

UniqueFd openFolder(const QString& folder, Cleared& cleared) {
    UniqueFd dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() && errno != ENOENT) {
        cleared.failed << line(folder, reason(errno));
    }
    return dir;
}

}  // namespace

Cleared settle(const QString& path, int heldTarget) {
    Cleared cleared;
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QString target = file.fileName();
    const UniqueFd dir = openFolder(folder, cleared);
    if (!dir.valid()) {
        return cleared;
    }
    Settler settler(folder, dir.get(), cleared);
    for (const QString& program : ourPrograms()) {
        settler.clearUnfinished(unfinishedName(target, program, ::geteuid()),
                                {LeftoverKind::Unfinished, program, target}, {});
    }
    for (const QString& program : ourPrograms()) {
        settler.settleCopy(earlierCopyName(target, program), program, heldTarget);
    }
    return cleared;
}

Cleared clearLeftovers(const QString& folder, Sweep sweep, const KeepUnfinished& keep) {
    Cleared cleared;
    const UniqueFd dir = openFolder(folder, cleared);
    if (!dir.valid()) {
        return cleared;
    }
    Settler settler(folder, dir.get(), cleared);
    for (const QString& name : leftoverNamesIn(dir.get())) {
        const Leftover leftover = *leftoverOf(name);
        if (leftover.kind == LeftoverKind::Unfinished) {
            settler.clearUnfinished(name, leftover, keep);
        } else if (sweep == Sweep::All) {
            settler.settleCopy(name, leftover.program, -1);
        }
    }
    return cleared;
}

}  // namespace wholefile
