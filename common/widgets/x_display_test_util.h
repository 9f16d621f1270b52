#pragma once
// For tests of windows on a real X display with a window manager, which the offscreen platform
// has not: the manager draws a title bar and borders round each window, and only it says where
// they are. `XDisplay` starts an X server and a window manager (openbox, icewm or xfwm4) on a
// free display for one test program and stops them with it; the server is Xvfb, or Xorg with
// its dummy driver where the screen must change size while the program runs. `managedFrame`
// asks the manager, through the application's own X connection, for the frame it drew round a
// window (`_NET_FRAME_EXTENTS`) and where.

#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

class QImage;
class QWidget;

namespace widgets::testing {

// The window managers a display is run with.
enum class WindowManager { Openbox, Icewm, Xfwm4 };

// "openbox", "icewm", "xfwm4".
QString managerName(WindowManager manager);

// The manager's name, in a test's description.
inline void PrintTo(WindowManager manager, std::ostream* out) {
    *out << managerName(manager).toStdString();
}

// Whether the display's screen keeps its size (Xvfb) or can change it while the program runs
// (Xorg with the dummy driver, resized through RandR as a laptop leaving its monitor is).
enum class ScreenSize { Fixed, Changing };

// An X server with one screen of `screen` pixels on the first free display, and `manager`
// managing it. Both end with this object, and with the test program however it ends.
class XDisplay {
public:
    explicit XDisplay(QSize screen, WindowManager manager = WindowManager::Openbox,
                      ScreenSize size = ScreenSize::Fixed);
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

    // A screen of `ScreenSize::Changing` made `screen` pixels; false, with `error()`, where the
    // server did not take it. The application and the manager learn of it by their events.
    bool resize(QSize screen);

private:
    bool startXvfb(QSize screen);
    bool startXorg(QSize screen);
    bool readDisplayNumber(QProcess& server, const QString& what);
    bool startSessionBus();
    bool startManager();
    bool randr(const QStringList& arguments);

    WindowManager kind_;
    QTemporaryDir home_;  // the manager's home and settings, apart from the user's
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> manager_;
    QString busAddress_;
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

// Moves the mouse (the X server's own pointer, through XTEST) to the point `at` of `w`, as the
// user does before a tool tip comes, and waits until Qt has `w` under the mouse.
bool pointAt(const QWidget& w, QPoint at);

// Moves the top-level window `w` `by` pixels with the mouse, as the user drags its title bar
// (the X server's own pointer, moved through XTEST; the manager asked to follow it with
// `_NET_WM_MOVERESIZE`, as it does on a press there), and lets the button go once the manager
// has moved the window. False when `w` has no title bar or the manager did not move it.
bool moveWithMouse(QWidget& w, QPoint by);

}  // namespace widgets::testing
