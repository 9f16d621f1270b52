#include "widgets/x_display_test_util.h"

#include <QtGui/qguiapplication_platform.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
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

XDisplay::XDisplay(QSize screen) {
    if (startServer(screen)) {
        startManager();
    }
}

XDisplay::~XDisplay() {
    stop(manager_);
    stop(server_);
}

bool XDisplay::startServer(QSize screen) {
    server_ = std::make_unique<QProcess>();
    endWithParent(*server_);
    // Xvfb takes the first free display number and writes it to its standard output once it
    // listens there: test programs side by side each get their own.
    server_->start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_->waitForStarted(kStartMs)) {
        error_ = QStringLiteral("Xvfb does not start (%1); scripts/deps.sh installs it")
                     .arg(server_->errorString());
        return false;
    }
    QByteArray number;
    QElapsedTimer t;
    t.start();
    while (!number.contains('\n') && t.elapsed() < kStartMs &&
           server_->state() == QProcess::Running) {
        server_->waitForReadyRead(100);
        number += server_->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        error_ = QStringLiteral("Xvfb gave no display within %1 s: %2")
                     .arg(kStartMs / 1000)
                     .arg(outputOf(*server_));
        return false;
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

bool XDisplay::startManager() {
    manager_ = std::make_unique<QProcess>();
    endWithParent(*manager_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    manager_->setProcessEnvironment(env);
    manager_->setProcessChannelMode(QProcess::SeparateChannels);
    manager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager_->waitForStarted(kStartMs)) {
        error_ = QStringLiteral("openbox does not start on %1 (%2); scripts/deps.sh installs it")
                     .arg(name_, manager_->errorString());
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
        error_ = QStringLiteral("openbox does not manage the display %1 within %2 s: %3")
                     .arg(name_)
                     .arg(kStartMs / 1000)
                     .arg(outputOf(*manager_));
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

}  // namespace widgets::testing
