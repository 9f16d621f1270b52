#pragma once
// The desktop programs clear what dead saves left in a folder (unfinished files of a writer of
// ours whose lock nobody holds: files/leftovers.h) the first time they open a file from that
// folder or save one into it. The sweep lists the folder on a thread of its own, so that a
// large folder never holds up an open or a save.

#include <QString>

namespace wholefile {

// Starts the sweep of `folder` unless this process has swept it already.
void clearDeadSavesOnce(const QString& folder);

// Waits until every sweep started has ended.
void waitForFolderSweeps();

}  // namespace wholefile
