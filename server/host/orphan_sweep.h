#pragma once
// The start-up sweep of what a crash leaves in the service's own folders: an upload
// that never reached its rename, a prompt whose AudioFiles row was never added, a
// voice message whose row was never added. Only names the service makes itself are
// looked at, only in its two folders, and only regular files (no links, no folders).

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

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

struct SweepResult {
    QStringList removed;
    QStringList failed;  // left in place: removing them failed
};

// Removes from `folder` each regular file whose name `isOrphan` accepts.
SweepResult sweepFolder(const QString& folder, const std::function<bool(const QString&)>& isOrphan);

// Orphans of "Audio Files Bank": unfinished uploads always, made prompt names that no
// row holds when the rows are known (`named` not null).
bool isPromptOrphan(const QString& name, const NamedFiles* named);
// Orphans of "Voice Mail Bank": made voice-message names that no row holds, when the
// rows are known.
bool isVoiceMailOrphan(const QString& name, const NamedFiles* named);

}  // namespace orphans
