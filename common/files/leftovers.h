#pragma once
// Settling what whole-file writers (files/whole_file.h) killed part way left: only files of
// a writer's naming (files/leftover_names.h) whose writer's lock nobody holds
// (files/leftover_lock.h), only regular files, no link followed. An unfinished file is
// removed; a kept copy of a file's earlier content is written back over that file, which
// then keeps its owner, group, mode and links, and the copy is removed.
// The service does this for its folders at start; every writer does it for its target
// before it writes; the audio editor, for a file it opens.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "files/leftover_names.h"

namespace wholefile {

struct Cleared {
    QStringList removed;  // unfinished files
    QStringList putBack;  // files given back their earlier content (the files' names)
    QStringList kept;     // unfinished files kept elsewhere, as the keeper said
    QStringList failed;   // unfinished files left as they were, "name: reason"
    // Kept copies that could not be put back, "copy: reason": each still holds its file's
    // earlier content, and would be put back over a later save of the file.
    QStringList notPutBack;

    bool nothingDone() const {
        return removed.isEmpty() && putBack.isEmpty() && kept.isEmpty() && failed.isEmpty() &&
               notPutBack.isEmpty();
    }
};

// Takes an unfinished file that must not be removed (a caller's words) away from its
// folder, given it open and locked: what to tell of it, or nullopt to have it removed
// (with `why` set when it tried and failed, and the file stays).
using KeepUnfinished = std::function<std::optional<QString>(
    int fd, const QString& path, const Leftover& leftover, QString* why)>;

// What dead writers left in `folder`, for every file.
Cleared clearLeftovers(const QString& folder, const KeepUnfinished& keep = {});

// What dead writers left of the one file at `path` (the file itself, no link followed).
Cleared settle(const QString& path);

// Copies the whole content of the open file `from` over the open file `to`, from their
// starts, cuts `to` to that length and syncs it; false with the system's reason in `why`.
bool copyWhole(int from, int to, QString* why);

}  // namespace wholefile
