#pragma once
// For tests of windows on a real X display with a window manager, which the offscreen platform
// has not: the manager draws a title bar and borders round each window, and only it says where
// they are. `XDisplay` starts Xvfb and openbox on a free display for one test program and stops
// them with it; `managedFrame` asks the manager, through the application's own X connection,
// for the frame it drew round a window (`_NET_FRAME_EXTENTS`) and where.

#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QImage;
class QWidget;

namespace widgets::testing {

// Xvfb with one screen of `screen` pixels on the first free display, and openbox managing it.
// Both end with this object, and with the test program however it ends.
class XDisplay {
public:
    explicit XDisplay(QSize screen);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Whether the display and its manager run; else `error()` says why not.
    bool ready() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // ":N", for DISPLAY.
    const QString& name() const { return name_; }

    // Before the QApplication is made: it is made on this display, with Qt's X platform.
    void useForApplication() const;

private:
    bool startServer(QSize screen);
    bool startManager();

    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
    QString name_;
    QString error_;
};

// Where a window is on the display and the frame its manager drew round it, as the X server
// and the manager say (not as Qt noted them).
struct ManagedFrame {
    bool mapped = false;   // the window is viewable
    bool managed = false;  // the manager framed it (a pop-up has no frame of its own)
    QRect inside;          // the window's own area, in the screen's pixels
    QMargins extents;      // the frame: `_NET_FRAME_EXTENTS`, left, top, right, bottom

    QRect frame() const { return inside.marginsAdded(extents); }
};

// What the display says of the top-level window `w` of the application.
ManagedFrame managedFrame(const QWidget& w);

// The screen's room for windows, as the manager says it (`_NET_WORKAREA` of the first desktop).
QRect workArea();

// Waits until the display has done with `w`: it is viewable, framed when the manager frames
// it, and where Qt has it, Qt's events run meanwhile. False when that does not come within
// `timeoutMs`.
bool waitForManager(const QWidget& w, int timeoutMs = 5000);

// What is past the work area or out of view, each as a line for a failure's message: the frame
// of `w`; and for a dialog, its OK and Отмена where they are not inside that frame or not in view.
std::vector<QString> frameFaults(const QWidget& w);

// The whole screen as the user sees it, frames and all.
QImage screenPicture();

}  // namespace widgets::testing
