#pragma once
// The desktop programs clear what dead saves left in a folder (unfinished files of a writer of
// ours whose lock nobody holds, whoever's they are: files/leftovers.h) each time they open a
// file from that folder, and the first time they save one into it (a save costs the same in a
// large folder as in an empty one, so saves one after another never list it again). The sweep
// lists the folder on a thread of its own, so that a large folder never holds up an open or a
// save; a sweep asked for while one of the same folder waits to start is that one. The sweeps
// end, between two entries, when the program ends.

#include <QString>

namespace wholefile {

enum class SweepFor { Open, Save };

// Starts a sweep of the folder of `file` (or of the file it links to), which the program opens
// or saves.
void clearDeadSavesBeside(const QString& file, SweepFor sweepFor = SweepFor::Open);

// Waits until every sweep started has ended.
void waitForFolderSweeps();

}  // namespace wholefile
