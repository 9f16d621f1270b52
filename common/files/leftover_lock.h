#pragma once
// The lock a whole-file writer holds on its unfinished file and on its journal while it works:
// flock() on the open file, exclusive, so that it goes when the writer's process ends, however it
// ends. A leftover is acted on only when a shared lock on it can be taken, that is when no writer
// holds it (as SQLite takes a journal for hot only when no connection holds the database's
// lock); sweeps and settles take it shared, so that two of them never take each other for a
// writer. A file system without such locks keeps every leftover from being acted on, and says
// so; it never keeps a writer from writing.

#include <sys/stat.h>
#include <sys/types.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "files/unique_fd.h"

namespace wholefile {

struct LockedFile {
    UniqueFd fd;  // open for reading and writing; the lock goes with it
    QString path;
};

// Makes the unfinished file for `target` in `folder` under this program's and this user's name
// (files/leftover_names.h), open to this user alone, and locks it. A dead writer's file of that
// name is removed first. Where another user's entry holds the name and cannot be removed (in a
// folder where everyone may make files), the file takes a name with a tag, and what holds the
// name is said in `notes`. nullopt with errno when no file can be made, EBUSY when a writer of
// this user holds the name (another save of the same file at this moment).
std::optional<LockedFile> createUnfinished(const QString& folder, const QString& target,
                                           QStringList* notes);

// What is found at a leftover's name.
struct Probe {
    enum State {
        Absent,      // no regular file of that name (nothing, or a link, a folder, a pipe)
        Live,        // its writer holds its lock
        Abandoned,   // no writer holds its lock: `fd` holds it shared
        Unreadable,  // it cannot be opened: `error`
        NoLocks,     // the file system cannot lock it: `error`
    };
    State state = Absent;
    UniqueFd fd;  // for reading, and writing where that is allowed
    int error = 0;
    struct stat st {};  // of the open file
};

// The regular file `name` of the folder `dirFd`, no link followed, opened and locked when no
// live writer holds its lock.
Probe probeLeftover(int dirFd, const QString& name);

// Whether `error` (of flock()) says that the file system has no such locks.
bool noLocksError(int error);

// "…/NAME (what it is, and why it cannot be removed)": an entry beside a file that this user
// cannot remove, and that saves go around; said once for each in a run.
QString heldByAnotherText(const QString& path, const QString& what);
// The same for the entry at `path`, said as what it is (a FIFO, a link, a folder, a file of the
// user N), and `why` it could not be removed where that is known.
QString heldEntryText(const QString& path, const QString& why = {});
// Adds `text` to `notes` unless it was said already in this run.
void noteOnce(QStringList* notes, const QString& text);

}  // namespace wholefile
