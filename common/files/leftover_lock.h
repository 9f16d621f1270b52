#pragma once
// The lock a whole-file writer holds on its unfinished file and on its copy of a file's
// earlier content while it works: flock() on the open file, so that it goes when the writer's
// process ends, however it ends. A leftover is acted on only when its lock can be taken (as
// SQLite takes a journal for hot only when no connection holds the database's lock); a file
// system without such locks keeps every leftover from being acted on, never the writer from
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

// A new file of `mode` in `folder`, named for `targetName` (files/leftover_names.h), made
// and locked; nullopt with errno when none can be made.
std::optional<LockedFile> createLocked(const QString& folder, const QString& targetName,
                                       mode_t mode);

// The regular file `name` of the folder `dirFd` (no link followed), opened and locked when no
// live writer holds its lock; an invalid descriptor when one does, or when it is no regular
// file, or cannot be opened or locked.
UniqueFd lockAbandoned(int dirFd, const QString& name);

}  // namespace wholefile
