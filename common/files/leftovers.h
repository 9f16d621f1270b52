#pragma once
// Settling what whole-file writers (files/whole_file.h) left when they were killed part way:
// only files of a writer's naming (files/leftover_names.h) whose writer's lock nobody holds
// (files/leftover_lock.h), only regular files, no link followed.
// - An unfinished file is removed.
// - A kept copy of a file's earlier content (files/earlier_copy.h) that proves itself whole is
//   written back over the very file it was made from, which keeps its owner, group, mode and
//   links; then the copy is removed (or, where it may not be, emptied, so that it never goes
//   back again). A copy whose file was replaced or removed since is kept aside under a plain
//   name beside it (keptAsideName()) and never put back.
// Every save settles its own file first, by the names that file's leftovers have, without
// listing the folder; the audio editor and the console settle a file they open. The service
// clears its folders at start, and the desktop programs clear their dead unfinished files in a
// folder they open from or save into (files/folder_sweeps.h).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "files/leftover_names.h"

namespace wholefile {

struct Cleared {
    QStringList removed;    // unfinished files
    QStringList putBack;    // files given back their earlier content (the files' names)
    QStringList keptAside;  // copies that no longer belonged to their file, as they are named now
    QStringList kept;       // unfinished files kept elsewhere, as the keeper said
    QStringList failed;     // leftovers left as they were, "name: reason"
    // Copies that may hold their file's earlier content and could not go back, "copy: reason":
    // each would go back over a later save that writes the file in place.
    QStringList notPutBack;

    bool nothingDone() const {
        return removed.isEmpty() && putBack.isEmpty() && keptAside.isEmpty() && kept.isEmpty() &&
               failed.isEmpty() && notPutBack.isEmpty();
    }
};

// Takes an unfinished file that must not be removed (a caller's words) away from its folder,
// given it open and locked: what to tell of it, or nullopt to have it removed (with `why` set
// when it tried and failed, and the file stays).
using KeepUnfinished = std::function<std::optional<QString>(
    int fd, const QString& path, const Leftover& leftover, QString* why)>;

// What dead writers left of the one file at `path` (the file itself, no link followed): this
// user's unfinished files of it, and every copy of its earlier content. `heldTarget` is the file,
// opened and locked by a writer about to write it; otherwise the file is opened and locked here
// while its content goes back.
Cleared settle(const QString& path, int heldTarget = -1);

enum class Sweep {
    All,             // unfinished files of every user, and copies
    UnfinishedOnly,  // unfinished files of every user
};

// What dead writers left in `folder`, for every file.
Cleared clearLeftovers(const QString& folder, Sweep sweep = Sweep::All,
                       const KeepUnfinished& keep = {});

}  // namespace wholefile
