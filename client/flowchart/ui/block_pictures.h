#pragma once
// The pictures of the flowchart: each block type's 32-pixel image and 16-pixel palette
// image, the begin and end bars and the fork's small diamond, and the cursor that picks a
// jump's label. They are drawn here once and kept.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace flowchart::ui {

// The picture the catalogue names: "cBegin", "cEnd", "IfEqual" or "CommandList32:<type>";
// an empty picture for any other name.
const QPixmap& blockPicture(const QString& name);

// The 32-pixel picture of a block type (the property grid shows a fork by it).
const QPixmap& commandPicture32(int opcode);

// The palette image of a button: a block type, -1 the arrow, -2 the delete tool.
QIcon paletteIcon(int tag);

// The canvas cursor while a jump waits for its label to be picked.
QCursor pickLabelCursor();

}  // namespace flowchart::ui
