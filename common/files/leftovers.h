#pragma once
// The files a whole-file writer (files/whole_file.h) makes beside its target, named in this
// one place so that what a writer killed part way leaves is known by its name alone:
//   ".NAME.new-XXXXXX"  a new NAME being written; until it has replaced NAME it is only an
//                       unfinished file, and clearing removes it;
//   ".NAME.old-XXXXXX"  a whole copy of NAME's earlier content, kept while NAME itself is
//                       written over (a file whose owner and group a new file cannot take);
//                       NAME may then be half written, so clearing puts the copy back.
// XXXXXX is six random Latin letters and digits. The fixed "new-" and "old-" keep a person's
// hidden copy (".NAME.backup") from ever being taken for one of them.

#include <QString>
#include <QStringList>
#include <optional>

#include "files/whole_file.h"

namespace wholefile {

enum class LeftoverKind { NewFile, KeptCopy };

struct Leftover {
    QString target;  // the name of the file it belongs to, in the same folder
    LeftoverKind kind;
};

// A fresh name for a new file that is to replace `targetName`.
QString newFileName(const QString& targetName);
// The name under which the whole copy first made as `newFileName` is kept.
QString keptCopyName(const QString& newFileName);
// What the file `name` is, when a writer made it.
std::optional<Leftover> leftoverOf(const QString& name);

// Copies the whole content of the file `from` over the file `to`, from their starts, cuts
// `to` to that length and syncs it; false with the system's reason in `why`.
bool copyWhole(int from, int to, QString* why);

// Puts the kept copy at `copyPath` back over its file at `targetPath`, written over in place
// so that the file keeps its owner, group, mode and links (renamed into place when the file
// is gone), and removes the copy. On failure the copy stays where it is.
Result putBack(const QString& copyPath, const QString& targetPath);

struct Cleared {
    QStringList removed;  // unfinished new files
    QStringList putBack;  // files given back their earlier content (the files' names)
    QStringList failed;   // "name: reason", each left as it was
};

// Clears what writers killed part way left in `folder`: regular files of these names only,
// no link followed. Unfinished new files go; kept copies are put back.
Cleared clearLeftovers(const QString& folder);

}  // namespace wholefile
