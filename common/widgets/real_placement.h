#pragma once
// Where a top-level window really is and the frame its window manager drew round it, and
// requests that reach the window system whatever Qt's own record says. On X, Qt records the
// geometry it last asked for and what the manager last reported, and either can be wrong: xfwm4
// drops the requests a program makes while the user drags its window, and icewm's first report
// for a window placed by static gravity is not where it put it. Here the X server itself is
// asked. On other platforms Qt's record is all there is.

#include <QMargins>
#include <QRect>
#include <functional>

class QObject;
class QWidget;

namespace widgets {

struct Placement {
    QRect inside;    // the window's own area, in the screen's pixels
    QMargins frame;  // the title bar and borders round it: null until the manager has framed it

    QRect outer() const { return inside.marginsAdded(frame); }
};

// Where the top-level window `w` is now. A window not yet shown is where Qt will show it.
Placement placementOf(const QWidget& w);

// Asks for the top-level window `w`'s own area at `inside`, in the screen's pixels.
void requestPlacement(QWidget& w, const QRect& inside);

// From now on, while `owner` lives: `framed` is called for a window of the application whose
// frame the manager has just said (`_NET_FRAME_EXTENTS`), and `released` for one the manager
// has let go of after the user moved or resized it (the keyboard grab it held ends). Nothing is
// called on platforms other than X.
void watchManager(QObject* owner, std::function<void(QWidget*)> framed,
                  std::function<void(QWidget*)> released);

}  // namespace widgets
