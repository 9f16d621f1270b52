#pragma once
// The names of the files a whole-file writer (files/whole_file.h) makes beside its target:
//   ".NAME.PROGRAM-unfinished-XXXXXXXXXX"  a new NAME being written; until it has replaced
//                                          NAME it is only an unfinished file;
//   ".NAME.PROGRAM-earlier-XXXXXXXXXX"     a whole copy of NAME's earlier content, kept while
//                                          NAME itself is written over in place.
// PROGRAM is the program that made it ("secretaryd", "sonalet", ...) and XXXXXXXXXX ten
// random Latin letters and digits: a name no person gives a copy of their own. The name is
// half of the proof that a file is a writer's leftover; the other half is the lock its
// writer holds on it while it works (files/leftover_lock.h).

#include <QString>
#include <optional>

namespace wholefile {

enum class LeftoverKind { Unfinished, EarlierCopy };

struct Leftover {
    QString target;   // the name of the file it belongs to, in the same folder
    QString program;  // the program that made it
    LeftoverKind kind;
};

// A fresh name for an unfinished file that is to replace `targetName`.
QString unfinishedName(const QString& targetName);
// The name under which the whole copy first made as `unfinishedName` is kept.
QString earlierCopyName(const QString& unfinishedName);
// What the file `name` is, when a writer made it.
std::optional<Leftover> leftoverOf(const QString& name);

}  // namespace wholefile
