#pragma once
// Settling what whole-file writers (files/whole_file.h) left when they were killed part way:
// only files of a writer's naming (files/leftover_names.h) whose writer's lock nobody holds
// (files/leftover_lock.h), only regular files, no link followed.
// - An unfinished file is removed; one that is a second name of a finished file (a move by
//   link() cut off before the old name went) loses only that name.
// - A journal of a save in place (files/earlier_copy.h) is acted on only when whoever made it,
//   the journal's owner as the file system says, may write the file; another user's is left as
//   it is and said. A file that holds what the cut save left gets its earlier content back,
//   which keeps its owner, group, mode and links; a file that holds its earlier or its new
//   content whole is left as it is; a file written or replaced since, or removed, is kept as it
//   is, and the earlier content is kept beside it for a person under a plain name
//   (keptAsideName()), whole before it takes that name. Then the journal goes.
// Every save settles its own file first, by the names that file's leftovers have, without
// listing the folder; the audio editor and the console settle a file they open. The service
// clears its folders at start, and the desktop programs clear the dead unfinished files of a
// folder they open from or save into (files/folder_sweeps.h).

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

#include "files/leftover_names.h"

namespace wholefile {

struct Cleared {
    QStringList removed;    // unfinished files, and journals of files left as they were
    QStringList putBack;    // files given back their earlier content (the files' names)
    QStringList keptAside;  // where the earlier content of files written since is kept
    QStringList kept;       // unfinished files kept elsewhere, as the keeper said
    QStringList failed;     // leftovers left as they were, "name: reason"
    // Journals of files a save cut off whose earlier content could not go back, "journal:
    // reason": the file may be cut, and its earlier content is there.
    QStringList notPutBack;
    // Journals made by a user who may not write the file, "journal: reason": never acted on.
    QStringList foreign;
    // Entries beside the file that this user cannot remove, for a person, each said once a run.
    QStringList notes;

    bool nothingDone() const {
        return removed.isEmpty() && putBack.isEmpty() && keptAside.isEmpty() && kept.isEmpty() &&
               failed.isEmpty() && notPutBack.isEmpty() && foreign.isEmpty() && notes.isEmpty();
    }
};

// Takes an unfinished file that must not be removed (a caller's words) away from its folder,
// given it open and locked: what to tell of it, or nullopt to have it removed (with `why` set
// when it tried and failed, and the file stays).
using KeepUnfinished = std::function<std::optional<QString>(
    int fd, const QString& path, const Leftover& leftover, QString* why)>;

// What dead writers left of the one file at `path` (the file itself, no link followed): this
// user's unfinished files of it, and the journals of its saves in place. `heldTarget` is the
// file, opened and locked by a writer about to write it; otherwise the file is opened and locked
// here while its content goes back.
Cleared settle(const QString& path, int heldTarget = -1);

enum class Sweep {
    All,             // unfinished files of every user, and journals
    UnfinishedOnly,  // unfinished files of every user
};

// What dead writers left in `folder`, for every file. A sweep ends early, between two entries,
// once `stop` is set.
Cleared clearLeftovers(const QString& folder, Sweep sweep = Sweep::All,
                       const KeepUnfinished& keep = {}, const std::atomic<bool>* stop = nullptr);

}  // namespace wholefile
