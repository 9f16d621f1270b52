#pragma once
// The lock a whole-file writer holds on its unfinished file and on its copy of a file's earlier
// content while it works: flock() on the open file, so that it goes when the writer's process
// ends, however it ends. A leftover is acted on only when its lock can be taken (as SQLite takes
// a journal for hot only when no connection holds the database's lock). A file system without
// such locks keeps every leftover from being acted on, and says so; it never keeps a writer from
// writing.

#include <sys/types.h>
#include <QString>
#include <optional>

#include "files/unique_fd.h"

namespace wholefile {

struct LockedFile {
    UniqueFd fd;  // open for reading and writing; the lock goes with it
    QString path;
};

// Makes the new file `name` of `mode` in `folder` and locks it. A dead writer's file of that
// name is removed first; nullopt with errno when the file cannot be made, EBUSY when a live
// writer holds the name.
std::optional<LockedFile> createLocked(const QString& folder, const QString& name, mode_t mode);

// What is found at a leftover's name.
struct Probe {
    enum State {
        Absent,      // no regular file of that name (nothing, or a link, a folder, a pipe)
        Live,        // its writer holds its lock
        Abandoned,   // its lock is taken now: `fd` holds it
        Unreadable,  // it cannot be opened: `error`
        NoLocks,     // the file system cannot lock it: `error`
    };
    State state = Absent;
    UniqueFd fd;  // for reading, and writing where that is allowed
    int error = 0;
};

// The regular file `name` of the folder `dirFd`, no link followed, opened and locked when no
// live writer holds its lock.
Probe probeLeftover(int dirFd, const QString& name);

// Whether `error` (of flock()) says that the file system has no such locks.
bool noLocksError(int error);

}  // namespace wholefile
