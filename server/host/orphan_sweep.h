#pragma once
// The start-up sweep of what a crash or a restored backup leaves in the service's own
// folders. What a writer killed part way left (files/leftovers.h) is cleared: its unfinished
// files are removed, a voice message it was recording is kept, and a copy it kept of a file
// it was writing in place is put back over that file. A prompt or voice message of the service's
// naming that no row names (its row never came, or the database is older than the file) is never
// removed: it is moved into a folder of the service folder for the operator. Nothing else is
// touched: only names the writer or the service make are looked at, only in the service's folders,
// and only regular files (no links, no folders); a person's copy beside a prompt ("….wav.backup")
// stays where it is.

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "files/leftovers.h"

class TMyQuery;

namespace orphans {

// The file names the rows of AudioFiles and voicemail hold, case-folded: a stored name
// also finds a file whose name differs from it only in case.
struct NamedFiles {
    QSet<QString> prompts;
    QSet<QString> voiceMail;

    void add(const NamedFiles& other);
};

// Reads the names through `q` (either database). False when a statement failed.
bool readNamedFiles(TMyQuery& q, NamedFiles& out);

// Reads the names from the local tables file at `path` without changing it (the
// service runs on MS SQL Server, and the file's rows still own their files). True
// and nothing added when there is no such file.
bool readNamedFilesFromLocalTables(const QString& path, NamedFiles& out);

// The folder of the service folder that receives the files no row names, one folder
// per start inside it.
inline const QString kSetAsideFolder = QStringLiteral("Files Not In Database");

enum class Leftover {
    None,        // stays
    Unfinished,  // the service's own unfinished file: removed
    Unnamed,     // a file of the service's naming that no row names: set aside
};

// The folders of the service folder `serviceDir` that it writes in.
struct ServiceFolders {
    QString audioBank;
    QString voiceMailBank;
    // Where a voice message a crash cut off is kept (the folder of this start in
    // kSetAsideFolder).
    QString cutMessages;
};

// What writers killed part way left wherever the service writes, cleared as
// files/leftovers.h says: the service folder, the file its settings file links to, the
// banks, and the simulated recorder's folder. A voice message cut off while it was recorded
// is no unfinished file but a caller's words: its header is mended to the length it has, and
// it is moved into `cutMessages`. Each name relative to the service folder.
wholefile::Cleared clearInterruptedWrites(const QString& serviceDir, const ServiceFolders& folders);

struct SweepResult {
    QStringList removed;
    QStringList setAside;
    QStringList notRemoved;  // left in place: removing them failed
    QStringList notMoved;    // left in place: moving them failed
};

// Removes from `folder` each regular file `classify` calls unfinished and moves each one
// it calls unnamed into `asideFolder`, made when the first one comes; a file is never
// put over another.
SweepResult sweepFolder(const QString& folder, const QString& asideFolder,
                        const std::function<Leftover(const QString&)>& classify);

// "Audio Files Bank": made prompt names that no row holds when the rows are known
// (`named` not null).
Leftover promptLeftover(const QString& name, const NamedFiles* named);
// "Voice Mail Bank": made voice-message names that no row holds, when the rows are known.
Leftover voiceMailLeftover(const QString& name, const NamedFiles* named);

// The regular files of each folder that a database row would name: prompts and voice
// messages of the service's naming.
QStringList madePrompts(const QString& audioFolder);
QStringList madeVoiceMessages(const QString& voiceMailFolder);

}  // namespace orphans
