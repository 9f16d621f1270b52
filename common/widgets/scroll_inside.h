#pragma once
// Contents larger than the room their window has scroll inside it, so that no window grows
// past the screen for them: a page of a main window sits in a scroll area of its own, and a
// dialog larger than the screen's room has its contents moved into one, its row of buttons
// staying below in view.

#include <QSize>

class QDialog;
class QScrollArea;
class QWidget;

namespace widgets {

// `contents` in a frameless scroll area that asks for the size `contents` asks for but takes
// as little as its scroll bars: where it gets less than `contents` needs, `contents` scrolls.
QScrollArea* inScrollArea(QWidget* contents);

// Makes `dialog` at most `room` large (a window's size without its frame). A dialog whose
// least size is larger has what it shows moved into a scroll area first, once; the last row
// of its layout stays below the area when it holds only buttons, so that OK and Cancel are
// always in view. Such a dialog is then made as large as its contents ask, within `room`.
// A message box, which wraps its text to the screen, is left as it is.
void fitDialogInto(QDialog& dialog, QSize room);

}  // namespace widgets
