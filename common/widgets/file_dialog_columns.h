#pragma once
// Qt's own file dialog (the one shown where the desktop has none of its own) sizes the
// columns of its detail view once, before it lists a folder: a file's size and type then show
// cut ("139...KiB", "WAV...dio"). This makes them follow what they hold.

class QFileDialog;

namespace widgets {

// From now on the size, type and date columns of `dialog`'s detail view are as wide as their
// texts, whatever folder it lists; the name column stays the user's to size. Nothing for a
// dialog the desktop draws.
void showFileColumnsWhole(QFileDialog& dialog);

}  // namespace widgets
