#pragma once
// The names of the files a whole-file writer (files/whole_file.h) makes beside its target NAME:
//   ".NAME.PROGRAM-unfinished-UID"  the new NAME that the user UID is writing; until it has
//                                   replaced NAME it is only an unfinished file;
//   ".NAME.PROGRAM-earlier"         a whole copy of NAME's earlier content, kept while NAME
//                                   itself is written over in place (files/earlier_copy.h).
// PROGRAM is one of this system's programs, named whole, and each name ends where its pattern
// ends. Every name follows from NAME alone, so a save or an open finds what an earlier writer of
// its file left without listing the folder. A NAME too long for such a name to fit the file
// system's limit is shortened, in that name only, to its start and a digest of the whole.
// The name is half of the proof that a file is a writer's leftover; the other half is the lock
// its writer holds on it while it works (files/leftover_lock.h).

#include <sys/types.h>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace wholefile {

// This system's programs: the only ones whose leftovers are ever acted on.
const QStringList& ourPrograms();
// The program this process writes as: its own name where that is one of ours, otherwise (a test,
// a tool) what setWritingProgram() gave, and "secretaryd" until it is given.
QString writingProgram();
void setWritingProgram(const QString& program);

QString unfinishedName(const QString& target, const QString& program, uid_t user);
QString earlierCopyName(const QString& target, const QString& program);
// Where a copy that no longer belongs to its file is kept aside for a person: a plain name
// beside the file, "STEM.earlier-YYYYMMDD-HHMMSS.EXT".
QString keptAsideName(const QString& target, const QDateTime& when);

enum class LeftoverKind { Unfinished, EarlierCopy };

struct Leftover {
    LeftoverKind kind;
    QString program;
    // The target's name as the leftover's name holds it (its shortened form for a long one).
    QString target;
};

// What the file `name` is, when it has the name of a writer of ours.
std::optional<Leftover> leftoverOf(const QString& name);

}  // namespace wholefile
