#pragma once
// Keeps windows, dialogs and pop-ups on the screen they open on, with the title bar and
// borders the window manager draws round them: a window that would run past the screen's edge
// is moved in, and one larger than the screen is shrunk to the screen, as far as its minimum
// size allows (a dialog whose least size is larger scrolls its contents). A window whose texts
// wrap is first made as high as they need.

#include <QRect>

class QApplication;
class QWidget;

namespace widgets {

// `frame` moved, and shrunk where it is larger, so that it lies inside `available`.
QRect keptInside(const QRect& frame, const QRect& available);

// Keeps the window `w` inside the available area of the screen it is on (or opens on).
void keepOnScreen(QWidget* w);

// Places the window `w`, not yet shown, so that its frame, title bar and borders included, is
// `frame` once the manager has drawn it, as a window's place is stored and handed on; until then
// its own area is taken to be `frame`. For windows kept by `keepWindowsOnScreen`.
void placeFrameAt(QWidget& w, const QRect& frame);

// From now on every window and pop-up of `app` is kept on its screen as it is shown, once the
// manager has framed it (by its real frame, where the X server has it), after each change of its
// size, when the manager lets go of it after the user moved or resized it, and whenever a screen
// changes its size or its room for windows, comes or goes; and Qt's own file dialog shows its
// columns whole (`showFileColumnsWhole`).
void keepWindowsOnScreen(QApplication& app);

}  // namespace widgets
