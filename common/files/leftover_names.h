#pragma once
// The names of the files a whole-file writer (files/whole_file.h) makes beside its target NAME:
//   ".NAME.PROGRAM-unfinished-UID"  the new NAME that the user UID is writing; until it has
//                                   replaced NAME it is only an unfinished file;
//   ".NAME.PROGRAM-earlier"         a journal of a save of NAME written in place: its new and
//                                   its earlier content (files/earlier_copy.h).
// PROGRAM is one of this system's programs, named whole, and each name ends where its pattern
// ends. These names follow from NAME alone, so a save or an open finds what an earlier writer of
// its file left without listing the folder. Where another user's entry holds such a name and may
// not be removed (in a folder where everyone may make files), the writer takes the same name
// with "-UID-TAG" added, TAG being eight random hexadecimal digits. A NAME too long for such a
// name to fit the file system's limit is shortened, in that name only, to its start and a digest
// of the whole.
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

// `tag` empty gives the plain name; otherwise the name taken where the plain one is held.
QString unfinishedName(const QString& target, const QString& program, uid_t user,
                       const QString& tag = {});
QString earlierCopyName(const QString& target, const QString& program, uid_t user = 0,
                        const QString& tag = {});
// A new random tag for a name that another user's entry holds.
QString newNameTag();
// Where the earlier content of a file is kept for a person when its journal cannot go back: a
// plain name beside the file, "STEM.earlier-YYYYMMDD-HHMMSS.EXT", with "-N" after the time for
// the N-th such name of one second.
QString keptAsideName(const QString& target, const QDateTime& when, int n = 1);

enum class LeftoverKind { Unfinished, EarlierCopy };

struct Leftover {
    LeftoverKind kind;
    QString program;
    // The target's name as the leftover's name holds it (its shortened form for a long one).
    QString target;
    // Of a name taken where the plain one was held: the user and the tag in it.
    uid_t user = 0;
    QString tag;
};

// What the file `name` is, when it has the name of a writer of ours.
std::optional<Leftover> leftoverOf(const QString& name);

// Whether `name` is one of the names the leftovers of `target` may have.
bool isLeftoverNameOf(const QString& name, const QString& target);

}  // namespace wholefile
