#include "widgets/x_display_test_util.h"

#include <QtGui/qguiapplication_platform.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "widgets/layout_check_test_util.h"

namespace widgets::testing {

namespace {

constexpr int kStartMs = 15000;  // for the server and its manager to come up on a busy machine

// A child that ends when the test program ends, however it ends (a crash, a time-out's kill).
void endWithParent(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(1);  // the test program ended before the line above
        }
    });
}

void stop(std::unique_ptr<QProcess>& process) {
    if (process && process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString outputOf(QProcess& process) {
    return QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
}

// Up to `count` 32-bit values of the CARDINAL property `name` of `window`; fewer where it
// has fewer or none.
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, const char* name,
                                uint32_t count) {
    std::vector<uint32_t> out;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, atom(c, name), XCB_ATOM_CARDINAL, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        out.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return out;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The application's own connection to the display.
xcb_connection_t* appConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool framedByManager(const QWidget& w) {
    const Qt::WindowType type = w.windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           !(w.windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
}

}  // namespace

QString managerName(WindowManager manager) {
    switch (manager) {
        case WindowManager::Openbox:
            return QStringLiteral("openbox");
        case WindowManager::Icewm:
            return QStringLiteral("icewm");
        case WindowManager::Xfwm4:
            return QStringLiteral("xfwm4");
    }
    return {};
}

XDisplay::XDisplay(QSize screen, WindowManager manager, ScreenSize size) : kind_(manager) {
    if (!home_.isValid()) {
        error_ = QStringLiteral("no temporary folder: %1").arg(home_.errorString());
        return;
    }
    const bool server = size == ScreenSize::Changing ? startXorg(screen) : startXvfb(screen);
    if (server && (kind_ != WindowManager::Xfwm4 || startSessionBus())) {
        startManager();
    }
}

XDisplay::~XDisplay() {
    stop(manager_);
    stop(bus_);
    stop(server_);
}

bool XDisplay::startXvfb(QSize screen) {
    server_ = std::make_unique<QProcess>();
    endWithParent(*server_);
    // Xvfb takes the first free display number and writes it to its standard output once it
    // listens there: test programs side by side each get their own.
    server_->start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    return readDisplayNumber(*server_, QStringLiteral("Xvfb"));
}

// Xorg's dummy driver draws into memory, as Xvfb does, but its screen changes size through
// RandR. The server shares the console it is started from rather than taking a terminal of
// its own: it never switches the machine's screen.
bool XDisplay::startXorg(QSize screen) {
    const QString config = home_.filePath(QStringLiteral("xorg.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write("Section \"ServerFlags\"\n"
                                                       "    Option \"AutoAddDevices\" \"false\"\n"
                                                       "    Option \"AutoAddGPU\" \"false\"\n"
                                                       "    Option \"DontVTSwitch\" \"true\"\n"
                                                       "EndSection\n"
                                                       "Section \"Device\"\n"
                                                       "    Identifier \"memory\"\n"
                                                       "    Driver \"dummy\"\n"
                                                       "    VideoRam 65536\n"
                                                       "EndSection\n"
                                                       "Section \"Screen\"\n"
                                                       "    Identifier \"screen\"\n"
                                                       "    Device \"memory\"\n"
                                                       "    DefaultDepth 24\n"
                                                       "EndSection\n") < 0) {
        error_ = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    file.close();
    server_ = std::make_unique<QProcess>();
    endWithParent(*server_);
    server_->start(QStringLiteral("Xorg"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-sharevts"),
                    QStringLiteral("-novtswitch"), QStringLiteral("-logfile"),
                    home_.filePath(QStringLiteral("xorg.log")), QStringLiteral("-config"), config});
    return readDisplayNumber(*server_, QStringLiteral("Xorg")) && resize(screen);
}

bool XDisplay::readDisplayNumber(QProcess& server, const QString& what) {
    if (!server.waitForStarted(kStartMs)) {
        error_ = QStringLiteral("%1 does not start (%2); scripts/deps.sh installs it")
                     .arg(what, server.errorString());
        return false;
    }
    QByteArray number;
    QElapsedTimer t;
    t.start();
    while (!number.contains('\n') && t.elapsed() < kStartMs &&
           server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        error_ = QStringLiteral("%1 gave no display within %2 s: %3")
                     .arg(what)
                     .arg(kStartMs / 1000)
                     .arg(outputOf(server));
        return false;
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

// xfwm4 reads its settings over a session bus; a bus of the display's own, which ends with it.
bool XDisplay::startSessionBus() {
    bus_ = std::make_unique<QProcess>();
    endWithParent(*bus_);
    bus_->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!bus_->waitForStarted(kStartMs)) {
        error_ = QStringLiteral("dbus-daemon does not start (%1); scripts/deps.sh installs it")
                     .arg(bus_->errorString());
        return false;
    }
    QByteArray address;
    QElapsedTimer t;
    t.start();
    while (!address.contains('\n') && t.elapsed() < kStartMs &&
           bus_->state() == QProcess::Running) {
        bus_->waitForReadyRead(100);
        address += bus_->readAllStandardOutput();
    }
    if (!address.contains('\n')) {
        error_ = QStringLiteral("dbus-daemon gave no address: %1").arg(outputOf(*bus_));
        return false;
    }
    busAddress_ = QString::fromLocal8Bit(address.trimmed());
    return true;
}

bool XDisplay::startManager() {
    const QString program = managerName(kind_);
    manager_ = std::make_unique<QProcess>();
    endWithParent(*manager_);
    // The manager's settings are its defaults, whatever the user running the tests has.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("ICEWM_PRIVCFG"), home_.filePath(QStringLiteral("icewm")));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!busAddress_.isEmpty()) {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    }
    manager_->setProcessEnvironment(env);
    manager_->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments;
    if (kind_ == WindowManager::Openbox) {
        arguments << QStringLiteral("--sm-disable");
    } else if (kind_ == WindowManager::Xfwm4) {
        arguments << QStringLiteral("--compositor=off") << QStringLiteral("--sm-client-disable");
    }
    manager_->start(program, arguments);
    if (!manager_->waitForStarted(kStartMs)) {
        error_ = QStringLiteral("%1 does not start on %2 (%3); scripts/deps.sh installs it")
                     .arg(program, name_, manager_->errorString());
        return false;
    }
    // The manager is ready once it owns the screen's manager selection and has said the room
    // it leaves for windows.
    xcb_connection_t* c = xcb_connect(name_.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        error_ = QStringLiteral("cannot connect to the display %1").arg(name_);
        return false;
    }
    const xcb_atom_t selection = atom(c, "WM_S0");
    QElapsedTimer t;
    t.start();
    bool ready = false;
    while (!ready && t.elapsed() < kStartMs && manager_->state() == QProcess::Running) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        ready = owner && owner->owner != XCB_WINDOW_NONE &&
                cardinals(c, rootOf(c), "_NET_WORKAREA", 4).size() == 4;
        free(owner);
        if (!ready) {
            manager_->waitForFinished(20);
        }
    }
    xcb_disconnect(c);
    if (!ready) {
        error_ = QStringLiteral("%1 does not manage the display %2 within %3 s: %4")
                     .arg(program, name_)
                     .arg(kStartMs / 1000)
                     .arg(outputOf(*manager_));
        return false;
    }
    return true;
}

bool XDisplay::resize(QSize screen) {
    // A mode of exactly that size on the dummy driver's one output, and the screen made as
    // large as it.
    const QString mode = QStringLiteral("test%1x%2").arg(screen.width()).arg(screen.height());
    const QString w = QString::number(screen.width());
    const QString h = QString::number(screen.height());
    const QString output = QStringLiteral("DUMMY0");
    return randr(
               {QStringLiteral("--newmode"), mode, QStringLiteral("60"), w, w, w, w, h, h, h, h}) &&
           randr({QStringLiteral("--addmode"), output, mode}) &&
           randr({QStringLiteral("--output"), output, QStringLiteral("--mode"), mode,
                  QStringLiteral("--fb"), QStringLiteral("%1x%2").arg(w, h)});
}

// Runs xrandr on the display; it returns once the server has done what it asked.
bool XDisplay::randr(const QStringList& arguments) {
    QProcess xrandr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    xrandr.setProcessEnvironment(env);
    xrandr.start(QStringLiteral("xrandr"), arguments);
    if (!xrandr.waitForFinished(kStartMs) || xrandr.exitStatus() != QProcess::NormalExit ||
        xrandr.exitCode() != 0) {
        error_ = QStringLiteral("xrandr %1 on %2 failed (%3): %4")
                     .arg(arguments.join(QLatin1Char(' ')), name_, xrandr.errorString(),
                          outputOf(xrandr));
        return false;
    }
    return true;
}

void XDisplay::useForApplication() const {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", name_.toLocal8Bit());
}

ManagedFrame managedFrame(const QWidget& w) {
    ManagedFrame f;
    xcb_connection_t* c = appConnection();
    if (!c || !w.windowHandle()) {
        return f;
    }
    const auto window = static_cast<xcb_window_t>(w.windowHandle()->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    f.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0), nullptr);
    if (geometry && at) {
        f.inside = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }
    free(geometry);
    free(at);
    // Left, right, top, bottom.
    const std::vector<uint32_t> extents = cardinals(c, window, "_NET_FRAME_EXTENTS", 4);
    if (extents.size() == 4) {
        f.managed = true;
        f.extents = QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                             static_cast<int>(extents[1]), static_cast<int>(extents[3]));
    }
    return f;
}

QRect workArea() {
    xcb_connection_t* c = appConnection();
    if (!c) {
        return {};
    }
    const std::vector<uint32_t> area = cardinals(c, rootOf(c), "_NET_WORKAREA", 4);
    if (area.size() < 4) {
        return QGuiApplication::primaryScreen()->geometry();
    }
    return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                 static_cast<int>(area[3]));
}

bool waitForManager(const QWidget& w, int timeoutMs) {
    // Done when the window is shown, framed when the manager frames it, Qt has seen that
    // frame and has it where the display has it, and nothing of it moves for three passes of
    // the events: what the window does once framed (fitting itself in) has then been done and
    // answered by the manager.
    const auto done = [&w] {
        const ManagedFrame f = managedFrame(w);
        const QWindow* window = w.windowHandle();
        return f.mapped && window && window->isExposed() && (f.managed || !framedByManager(w)) &&
               f.inside == w.geometry() && (!f.managed || window->frameMargins() == f.extents);
    };
    QElapsedTimer t;
    t.start();
    int calm = 0;
    QRect last;
    while (calm < 3) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        const QRect now = managedFrame(w).frame();
        calm = done() && now == last ? calm + 1 : 0;
        last = now;
    }
    return true;
}

std::vector<QString> frameFaults(const QWidget& w) {
    std::vector<QString> out;
    const ManagedFrame f = managedFrame(w);
    const QRect area = workArea();
    const QRect frame = f.frame();
    const QString name =
        detail::nameOf(&w) + QStringLiteral(" \"") + w.windowTitle() + QStringLiteral("\"");
    if (!f.mapped) {
        out.push_back(name + QStringLiteral(": not shown"));
        return out;
    }
    if (!area.contains(frame)) {
        out.push_back(QStringLiteral("%1: frame %2x%3 at %4,%5 (%6 %7 %8 %9 round it) past the "
                                     "%10x%11 at %12,%13 the manager leaves for windows")
                          .arg(name)
                          .arg(frame.width())
                          .arg(frame.height())
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(f.extents.left())
                          .arg(f.extents.top())
                          .arg(f.extents.right())
                          .arg(f.extents.bottom())
                          .arg(area.width())
                          .arg(area.height())
                          .arg(area.x())
                          .arg(area.y()));
    }
    if (qobject_cast<const QDialog*>(&w)) {
        for (const QString& b :
             buttonsOutOfView(const_cast<QWidget*>(&w), f.inside.intersected(area))) {
            out.push_back(name + QStringLiteral(": ") + b);
        }
    }
    return out;
}

QImage screenPicture() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

namespace {

// Notes when the manager takes the keyboard from a window of the application, as it does for
// as long as the user moves or resizes a window.
class KeyboardTaken : public QAbstractNativeEventFilter {
public:
    explicit KeyboardTaken(xcb_window_t window) : window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyboardTaken() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_FOCUS_OUT) {
            const auto* f = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            taken = taken || (f->event == window_ && f->mode == XCB_NOTIFY_MODE_GRAB);
        }
        return false;
    }
    bool taken = false;

private:
    xcb_window_t window_;
};

// Runs Qt's events until `done` holds; false when it does not within 5 s.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 5000) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace

bool pointAt(const QWidget& w, QPoint at) {
    xcb_connection_t* c = appConnection();
    if (!c) {
        return false;
    }
    const QPoint global = w.mapToGlobal(at);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootOf(c),
                        static_cast<int16_t>(global.x()), static_cast<int16_t>(global.y()), 0);
    xcb_flush(c);
    return waitFor([&] { return w.underMouse(); });
}

bool moveWithMouse(QWidget& w, QPoint by) {
    xcb_connection_t* c = appConnection();
    const ManagedFrame start = managedFrame(w);
    if (!c || !start.mapped || start.extents.top() <= 0) {
        return false;
    }
    // The window has the keyboard, as one the user has just clicked.
    w.activateWindow();
    if (!waitFor([&] { return w.isActiveWindow(); })) {
        return false;
    }
    const xcb_window_t root = rootOf(c);
    const auto window = static_cast<xcb_window_t>(w.windowHandle()->winId());
    const auto pointer = [&](uint8_t type, uint8_t detail, QPoint at) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, static_cast<int16_t>(at.x()),
                            static_cast<int16_t>(at.y()), 0);
        xcb_flush(c);
    };
    // The mouse on the middle of the title bar, and the manager asked to move the window with
    // it (_NET_WM_MOVERESIZE, as a press there starts it): it then holds the keyboard and the
    // mouse until the button is let go.
    const QPoint from(start.inside.center().x(), start.inside.top() - start.extents.top() / 2);
    pointer(XCB_MOTION_NOTIFY, 0, from);
    KeyboardTaken grab(window);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, "_NET_WM_MOVERESIZE");
    message.data.data32[0] = static_cast<uint32_t>(from.x());
    message.data.data32[1] = static_cast<uint32_t>(from.y());
    message.data.data32[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = 1;  // the left button
    message.data.data32[4] = 1;  // asked for by a program
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    bool moved = waitFor([&] { return grab.taken; });
    // Half way, until the manager has moved the window and Qt has taken that in (what the
    // program asks for then reaches the manager before the rest of the way, while it still
    // holds the window); then the rest of the way.
    const QRect recorded = w.geometry();
    pointer(XCB_MOTION_NOTIFY, 0, from + by / 2);
    moved = moved && waitFor([&] {
                return managedFrame(w).frame() != start.frame() && w.geometry() != recorded;
            });
    const QRect half = managedFrame(w).frame();
    pointer(XCB_MOTION_NOTIFY, 0, from + by);
    moved = moved && waitFor([&] { return managedFrame(w).frame() != half; });
    pointer(XCB_BUTTON_PRESS, 1, from + by);
    pointer(XCB_BUTTON_RELEASE, 1, from + by);
    return moved && !xcb_connection_has_error(c);
}

}  // namespace widgets::testing
