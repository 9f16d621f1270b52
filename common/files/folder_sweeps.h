#pragma once
// The desktop programs clear what dead saves left in a folder (unfinished files of a writer of
// ours whose lock nobody holds: files/leftovers.h) the first time they open a file from that
// folder or save one into it. The sweep lists the folder on a thread of its own, so that a
// large folder never holds up an open or a save.

#include <QString>

namespace wholefile {

// Starts the sweep of the folder of `file` (or of the file it links to), which the program opens
// or saves, unless this process has swept that folder already.
void clearDeadSavesBeside(const QString& file);

// Waits until every sweep started has ended.
void waitForFolderSweeps();

}  // namespace wholefile
