#include "files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "files/earlier_copy.h"
#include "files/leftover_lock.h"
#include "files/same_file.h"
#include "files/system_calls.h"
#include "files/unique_fd.h"
#include "files/user_may_write.h"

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

// The regular files of the folder `dirFd` whose names a writer of ours gives and that `wanted`
// takes, until `stop` is set.
QStringList leftoverNamesIn(int dirFd, const std::function<bool(const QString&)>& wanted,
                            const std::atomic<bool>* stop) {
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
        if (stop && stop->load(std::memory_order_relaxed)) {
            break;
        }
        if (entry->d_name[0] == '.' && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (wanted(name)) {
                names << name;
            }
        }
    }
    ::closedir(dir);
    names.sort();
    return names;
}

// What became of a journal's name.
enum class NameAfter {
    Free,  // nothing is there now
    Held,  // something that is not a journal to act on stays there
    Used,  // a writer holds it, or the file it belongs to
};

class Settler {
public:
    Settler(const QString& folder, int dirFd, Cleared& cleared)
        : folder_(folder), dir_(dirFd), cleared_(cleared) {}
    // The removals reach the disk together (what they removed is never needed again, so a power
    // cut that undoes one costs only a second settle).
    ~Settler() {
        if (removedAny_) {
            systemCalls().fsync(dir_);
        }
    }

    void clearUnfinished(const QString& name, const KeepUnfinished& keep) {
        const Probe found = probeLeftover(dir_, name);
        if (!acted(name, found)) {
            return;
        }
        QString why;
        // A second name of a finished file (a move by link() cut off before this name went):
        // only this name goes, the file stays whole under the other.
        if (keep && found.st.st_nlink == 1) {
            if (const std::optional<QString> kept =
                    keep(found.fd.get(), QDir(folder_).filePath(name), *leftoverOf(name), &why)) {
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
        removedAny_ = true;
    }

    // Acts on the journal `name` of a save in place (of `target` when that is known).
    NameAfter settleJournal(const QString& name, const QString& target, int heldTarget) {
        Probe found = probeLeftover(dir_, name);
        switch (found.state) {
            case Probe::Absent:
                return nameIsFree(name) ? NameAfter::Free : NameAfter::Held;
            case Probe::Live:
                return NameAfter::Used;
            case Probe::NoLocks:
                cleared_.failed << line(name, noLocksText(folder_, found.error));
                return NameAfter::Used;
            case Probe::Unreadable:
                unreadableJournal(name, target, found);
                return NameAfter::Held;
            case Probe::Abandoned:
                break;
        }
        const int journal = found.fd.get();
        const std::optional<CopyTrailer> trailer = readTrailer(journal);
        if (!trailer) {
            if (found.st.st_size == 0) {
                // Emptied once its content was in the file.
                return removeJournal(name, found, false, true);
            }
            cleared_.failed << line(name, QStringLiteral("cannot show that it is whole, and is "
                                                         "left as it is"));
            return NameAfter::Held;
        }
        if (!isLeftoverNameOf(name, trailer->target) ||
            (!target.isEmpty() && trailer->target != target)) {
            cleared_.failed << line(name, QStringLiteral("is a journal of another file, and is "
                                                         "left as it is"));
            return NameAfter::Held;
        }
        return settleFile(name, found, *trailer, heldTarget);
    }

private:
    NameAfter settleFile(const QString& name, const Probe& found, const CopyTrailer& trailer,
                         int heldTarget) {
        const int journal = found.fd.get();
        UniqueFd opened;
        int file = heldTarget;
        bool writable = true;
        if (file < 0) {
            const QByteArray target = native(trailer.target);
            opened.reset(::openat(dir_, target.constData(), O_RDWR | kOpenOwnFileFlags));
            if (!opened.valid() && (errno == EACCES || errno == EROFS || errno == EPERM)) {
                writable = false;
                opened.reset(::openat(dir_, target.constData(), O_RDONLY | kOpenOwnFileFlags));
            }
            file = opened.get();
        }
        if (file < 0 && errno == ENOENT) {
            // Its file is gone: the earlier content is kept for a person, where this user made the
            // journal (what another user wrote is never given a plain name here).
            if (found.st.st_uid != ::geteuid() && ::geteuid() != 0) {
                cleared_.foreign << line(name, madeByText(found.st, QStringLiteral("its file is "
                                                                                   "gone")));
                return NameAfter::Held;
            }
            return mayRemove(found.st) && !keepAside(name, found, trailer)
                       ? NameAfter::Held
                       : removeJournal(name, found, false, false);
        }
        struct stat st {};
        if (file < 0 || ::fstat(file, &st) != 0) {
            cleared_.notPutBack << line(name, reason(errno));
            return NameAfter::Held;
        }
        if (!S_ISREG(st.st_mode)) {
            cleared_.failed << line(name, QStringLiteral("%1 is not a regular file, and the "
                                                         "journal is left as it is")
                                              .arg(trailer.target));
            return NameAfter::Held;
        }
        if (!userMayWrite(found.st.st_uid, st)) {
            cleared_.foreign << line(name, madeByText(found.st, QStringLiteral("who may not write "
                                                                               "the file")));
            return NameAfter::Held;
        }
        if (heldTarget < 0 && systemCalls().flock(file, LOCK_EX | LOCK_NB) != 0 &&
            !noLocksError(errno)) {
            return NameAfter::Used;  // a save of the file is at work: it settles the journal
        }
        QString why;
        const std::optional<SavedState> state = savedState(file, journal, trailer, &why);
        if (!state) {
            cleared_.notPutBack << line(name, why);
            return NameAfter::Held;
        }
        switch (*state) {
            case SavedState::Earlier:
            case SavedState::New:
                break;
            case SavedState::Cut:
                if (!writable ||
                    !copyContent(journal, trailer.earlierAt(), trailer.earlierSize, file, &why)) {
                    cleared_.notPutBack << line(name, writable ? why : reason(EACCES));
                    return NameAfter::Held;
                }
                cleared_.putBack << trailer.target;
                break;
            case SavedState::Other:
                // Set aside only where the journal can go after, so that it is set aside once.
                if (!mayRemove(found.st)) {
                    return removeJournal(name, found, false, false);
                }
                if (!keepAside(name, found, trailer)) {
                    return NameAfter::Held;
                }
                break;
        }
        return removeJournal(name, found, *state != SavedState::Other,
                             *state == SavedState::Earlier || *state == SavedState::New);
    }

    // A journal this user cannot read: another user's, or one of a file this user may not read.
    void unreadableJournal(const QString& name, const QString& target, const Probe& found) {
        struct stat st {};
        if (!target.isEmpty() &&
            ::fstatat(dir_, native(target).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !userMayWrite(found.st.st_uid, st)) {
            cleared_.foreign << line(name, madeByText(found.st, QStringLiteral("who may not write "
                                                                               "the file")));
            return;
        }
        // It may hold the file's earlier content.
        cleared_.notPutBack << line(name, QStringLiteral("cannot be read: ") + reason(found.error));
    }

    static QString madeByText(const struct stat& journal, const QString& why) {
        return QStringLiteral("made by the user %1, %2; left as it is")
            .arg(journal.st_uid)
            .arg(why);
    }

    // The journal goes. Where this user may not remove it (another user's, in a folder with the
    // sticky bit), it does no harm: it never goes back over what its save did not leave. Once
    // its content is in the file, it is emptied where it may be written, so that no later settle
    // takes the file saved since for one written over it; and it is said once.
    // `listed`: the journal is told as removed (not when what became of its file is told).
    NameAfter removeJournal(const QString& name, const Probe& found, bool settled, bool listed) {
        if (systemCalls().unlinkat(dir_, native(name).constData()) == 0) {
            if (listed) {
                cleared_.removed << name;
            }
            removedAny_ = true;
            return NameAfter::Free;
        }
        const int error = errno;
        if (settled && found.st.st_size > 0 && systemCalls().ftruncate(found.fd.get(), 0) == 0) {
            systemCalls().fsync(found.fd.get());
        }
        const QString text = heldByAnotherText(
            QDir(folder_).filePath(name), QStringLiteral("the journal of a save of the user %1: %2")
                                              .arg(found.st.st_uid)
                                              .arg(reason(error)));
        noteOnce(&cleared_.notes, text);
        return NameAfter::Held;
    }

    // Whether the journal's earlier content is kept, whole, under a plain name beside its file:
    // made now, or found made by an earlier settle cut off before the journal went.
    bool keepAside(const QString& name, const Probe& found, const CopyTrailer& trailer) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(found.st.st_mtime);
        int error = 0;
        for (int n = 1; n <= kMostKeptNames; ++n) {
            const QString kept = keptAsideName(trailer.target, when, n);
            const Probe there = probeLeftover(dir_, kept);
            if (there.fd.valid() || !nameIsFree(kept)) {
                QString why;
                if (there.fd.valid() && savedState(there.fd.get(), found.fd.get(), trailer, &why) ==
                                            SavedState::Earlier) {
                    // Kept by a settle cut off after: a second name of the kept file that its
                    // move left goes too.
                    clearUnfinished(unfinishedName(kept, writingProgram(), ::geteuid()), {});
                    cleared_.keptAside << kept;
                    return true;
                }
                continue;
            }
            QStringList notes;
            std::optional<LockedFile> made = createUnfinished(folder_, kept, &notes);
            QString why;
            if (!made) {
                error = errno;
                break;
            }
            if (::fchmod(made->fd.get(), found.st.st_mode & 0666) != 0 ||
                !copyContent(found.fd.get(), trailer.earlierAt(), trailer.earlierSize,
                             made->fd.get(), &why)) {
                error = errno;
                systemCalls().unlinkat(AT_FDCWD, native(made->path).constData());
                break;
            }
            if (moveNoReplace(native(made->path).constData(),
                              native(QDir(folder_).filePath(kept)).constData()) == 0) {
                systemCalls().fsync(dir_);
                cleared_.keptAside << kept;
                return true;
            }
            error = errno;
            systemCalls().unlinkat(AT_FDCWD, native(made->path).constData());
            if (error != EEXIST) {
                break;
            }
        }
        cleared_.failed << line(name, QStringLiteral("was not put back, since %1 was written "
                                                     "after it was made, and its earlier "
                                                     "content cannot be kept beside it: %2")
                                          .arg(trailer.target, reason(error ? error : EEXIST)));
        return false;
    }

    // Whether this user may remove `entry` from the folder: may write the folder, and where the
    // folder has the sticky bit, owns the entry or the folder.
    bool mayRemove(const struct stat& entry) const {
        struct stat folder {};
        const uid_t user = ::geteuid();
        return ::fstat(dir_, &folder) == 0 &&
               ::faccessat(dir_, ".", W_OK | X_OK, AT_EACCESS) == 0 &&
               ((folder.st_mode & S_ISVTX) == 0 || user == 0 || entry.st_uid == user ||
                folder.st_uid == user);
    }

    bool nameIsFree(const QString& name) const {
        struct stat st {};
        return ::fstatat(dir_, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
               errno == ENOENT;
    }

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

    QString folder_;
    int dir_;
    Cleared& cleared_;
    bool removedAny_ = false;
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
        settler.clearUnfinished(unfinishedName(target, program, ::geteuid()), {});
    }
    bool held = false;
    for (const QString& program : ourPrograms()) {
        held = settler.settleJournal(earlierCopyName(target, program), target, heldTarget) ==
                   NameAfter::Held ||
               held;
    }
    // Where something else holds a journal's own name, a save's journal took a name with a tag.
    if (held) {
        const auto tagged = [&target](const QString& name) {
            const std::optional<Leftover> found = leftoverOf(name);
            return found && found->kind == LeftoverKind::EarlierCopy && !found->tag.isEmpty() &&
                   isLeftoverNameOf(name, target);
        };
        for (const QString& name : leftoverNamesIn(dir.get(), tagged, nullptr)) {
            settler.settleJournal(name, target, heldTarget);
        }
    }
    return cleared;
}

Cleared clearLeftovers(const QString& folder, Sweep sweep, const KeepUnfinished& keep,
                       const std::atomic<bool>* stop) {
    Cleared cleared;
    const UniqueFd dir = openFolder(folder, cleared);
    if (!dir.valid()) {
        return cleared;
    }
    Settler settler(folder, dir.get(), cleared);
    const auto wanted = [sweep](const QString& name) {
        const std::optional<Leftover> found = leftoverOf(name);
        return found && (sweep == Sweep::All || found->kind == LeftoverKind::Unfinished);
    };
    for (const QString& name : leftoverNamesIn(dir.get(), wanted, stop)) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            break;
        }
        if (leftoverOf(name)->kind == LeftoverKind::Unfinished) {
            settler.clearUnfinished(name, keep);
        } else {
            settler.settleJournal(name, {}, -1);
        }
    }
    return cleared;
}

}  // namespace wholefile
