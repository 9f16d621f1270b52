#include "widgets/real_placement.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace widgets {

namespace {

// The application's connection to the X server; null on other platforms.
xcb_connection_t* xConnection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The X window of the top-level window `w`, once Qt has made it.
xcb_window_t xWindowOf(const QWidget& w) {
    const QWindow* window = w.windowHandle();
    return w.testAttribute(Qt::WA_WState_Created) && window
               ? static_cast<xcb_window_t>(window->winId())
               : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_atom_t frameExtentsAtom(xcb_connection_t* c) {
    static xcb_connection_t* of = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (of != c) {
        const char* name = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        of = reply ? c : nullptr;
        free(reply);
    }
    return atom;
}

// Up to `count` 32-bit values of the property `property` of `window`, of any type.
std::vector<uint32_t> values32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                               uint32_t count) {
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, count), nullptr);
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        out.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return out;
}

// Whether the manager places `window` by where its own area goes (static gravity, as Qt asks
// for a position without the frame) rather than by where the frame's top left goes.
bool placedByOwnArea(xcb_connection_t* c, xcb_window_t window) {
    constexpr uint32_t kWinGravityFlag = 1u << 9;
    constexpr uint32_t kStaticGravity = 10;
    const std::vector<uint32_t> hints = values32(c, window, XCB_ATOM_WM_NORMAL_HINTS, 18);
    return hints.size() == 18 && (hints[0] & kWinGravityFlag) && hints[17] == kStaticGravity;
}

// Calls back for the windows of the application that the X events name.
class ManagerWatch : public QObject, public QAbstractNativeEventFilter {
public:
    ManagerWatch(QObject* owner, xcb_connection_t* c, std::function<void(QWidget*)> framed,
                 std::function<void(QWidget*)> released)
        : QObject(owner),
          frameExtents_(frameExtentsAtom(c)),
          framed_(std::move(framed)),
          released_(std::move(released)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ManagerWatch() override {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (p->atom == frameExtents_ && p->state == XCB_PROPERTY_NEW_VALUE) {
                    later(framed_, p->window);
                }
                break;
            }
            case XCB_FOCUS_IN: {
                // The manager grabs the keyboard while the user moves or resizes a window
                // (xfwm4 drops the window's own requests meanwhile); the grab's end gives the
                // focus back.
                const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(event);
                if (f->mode == XCB_NOTIFY_MODE_UNGRAB) {
                    later(released_, f->event);
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    // Once Qt has taken the event in itself.
    void later(const std::function<void(QWidget*)>& call, xcb_window_t window) {
        QMetaObject::invokeMethod(
            this,
            [call, window] {
                if (QWidget* w = QWidget::find(window); w && w->isWindow()) {
                    call(w);
                }
            },
            Qt::QueuedConnection);
    }

    xcb_atom_t frameExtents_;
    std::function<void(QWidget*)> framed_;
    std::function<void(QWidget*)> released_;
};

}  // namespace

Placement placementOf(const QWidget& w) {
    xcb_connection_t* c = xConnection();
    const xcb_window_t window = c ? xWindowOf(w) : xcb_window_t{XCB_WINDOW_NONE};
    if (!c) {
        const QWindow* handle = w.windowHandle();
        return {w.geometry(), handle ? handle->frameMargins() : QMargins()};
    }
    Placement p{w.geometry(), QMargins()};
    if (window == XCB_WINDOW_NONE) {
        return p;
    }
    // All asked at once: one round trip.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto atCookie = xcb_translate_coordinates(c, window, root, 0, 0);
    const auto extentsCookie =
        xcb_get_property(c, 0, window, frameExtentsAtom(c), XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(c, atCookie, nullptr);
    xcb_get_property_reply_t* extents = xcb_get_property_reply(c, extentsCookie, nullptr);
    // A window not shown yet goes where Qt asks; its frame is not drawn yet.
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry && at) {
        p.inside = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        if (extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
            // Left, right, top, bottom.
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(extents));
            p.frame = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]),
                               static_cast<int>(v[1]), static_cast<int>(v[3]));
        }
    }
    free(attributes);
    free(geometry);
    free(at);
    free(extents);
    return p;
}

void requestPlacement(QWidget& w, const QRect& inside) {
    QWindow* window = w.windowHandle();
    xcb_connection_t* c = xConnection();
    if (!c || !window || !window->isExposed()) {
        // Not shown yet, or no X: Qt's record is where the window is.
        if (w.geometry() == inside) {
            return;
        }
        // Only a move marks the window as placed by the program (a dialog Qt centres on its
        // owner each time it opens stays so).
        if (w.geometry().topLeft() == inside.topLeft()) {
            w.resize(inside.size());
        } else {
            w.setGeometry(inside);
        }
        return;
    }
    // Shown on X: the window's own record of what the manager reported (the widget's can still
    // hold a request the manager dropped).
    if (window->geometry() != inside) {
        window->setGeometry(inside);
        return;
    }
    // Qt takes the window to be there already and would send nothing; where the X server says
    // otherwise, the request goes to it directly.
    const xcb_window_t id = xWindowOf(w);
    const Placement now = placementOf(w);
    if (id == XCB_WINDOW_NONE || now.inside == inside) {
        return;
    }
    const QPoint at = placedByOwnArea(c, id)
                          ? inside.topLeft()
                          : inside.topLeft() - QPoint(now.frame.left(), now.frame.top());
    const uint32_t values[] = {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y()),
                               static_cast<uint32_t>(inside.width()),
                               static_cast<uint32_t>(inside.height())};
    xcb_configure_window(c, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

void watchManager(QObject* owner, std::function<void(QWidget*)> framed,
                  std::function<void(QWidget*)> released) {
    if (xcb_connection_t* c = xConnection()) {
        new ManagerWatch(owner, c, std::move(framed), std::move(released));
    }
}

}  // namespace widgets
