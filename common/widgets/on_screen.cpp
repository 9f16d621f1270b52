#include "widgets/on_screen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "widgets/file_dialog_columns.h"
#include "widgets/real_placement.h"
#include "widgets/scroll_inside.h"

namespace widgets {

namespace {

// Set on a window whose frame is to be at that place once the manager has drawn it.
constexpr const char* kFrameWanted = "widgetsFrameWanted";

// The room for windows on the screen the window of area `inside` is on (or `w` opens on).
QRect availableAround(const QRect& inside, const QWidget* w) {
    const QScreen* s = QGuiApplication::screenAt(inside.center());
    if (!s) {
        s = w->screen();
    }
    if (!s) {
        s = QGuiApplication::primaryScreen();
    }
    return s ? s->availableGeometry() : QRect();
}

// Whether the window manager draws a frame round `w`: a title bar and borders. Pop-ups,
// tool tips and windows that bypass the manager have none.
bool framedByManager(const QWidget* w) {
    switch (w->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
            return !(w->windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
        default:
            return false;
    }
}

// Whether the manager sizes `w` itself: maximised, full screen or minimised.
bool sizedByManager(const QWidget* w) {
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// A window whose texts wrap is made as high as they need at its width: its least
// size, which Qt keeps it to, does not count them.
void growForWrappedTexts(QWidget* w) {
    QLayout* layout = w->layout();
    if (layout && layout->hasHeightForWidth()) {
        const int need = layout->totalHeightForWidth(w->width());
        if (w->height() < need) {
            w->resize(w->width(), need);
        }
    }
}

// The window `w`, now at `now`, made at most as large as the room the screen leaves round its
// frame (a dialog larger than that scrolls its contents); `moveIn` also moves it inside.
// `dialogToHint`: a dialog that scrolls is made as large as its contents ask, within that room.
// Whether it asked for another place or size.
bool fit(QWidget* w, const Placement& now, bool moveIn, bool dialogToHint) {
    const QRect available = availableAround(now.inside, w);
    if (available.isEmpty()) {
        return false;
    }
    const QMargins& frame = now.frame;
    const QSize room =
        available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    QSize size = now.inside.size();
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && (dialogToHint || size.width() > room.width() || size.height() > room.height())) {
        fitDialogInto(*dialog, room);
        size = w->size();
    }
    size = size.boundedTo(room).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    QPoint at = now.inside.topLeft();
    if (moveIn) {
        const QRect kept = keptInside(QRect(at, size).marginsAdded(frame), available);
        at = kept.topLeft() + QPoint(frame.left(), frame.top());
    }
    if (QRect(at, size) == now.inside) {
        return false;
    }
    requestPlacement(*w, QRect(at, size));
    return true;
}

// Fits `w` by where the X server has it and its frame, `now`. Where it fits as it is but Qt's
// record says otherwise (icewm's first report of a window can be off by its title bar), the
// place it has is asked for again: the manager then reports it truly, and Qt draws pop-ups and
// tool tips where the window is.
void fitAsPlaced(QWidget* w, const Placement& now) {
    const QWindow* window = w->windowHandle();
    if (!fit(w, now, true, false) && window && window->geometry() != now.inside) {
        requestPlacement(*w, now.inside);
    }
}

// Keeps every window inside the screen, its frame included. The manager frames a window only
// once it is shown: until then its frame is taken to be the last one the manager drew round a
// window of this program. Once the manager has framed the window (it moves or exposes it, or
// says its frame), it is fitted again by where the X server has it and its real frame; so it
// is after each change of its size, when the manager lets go of it after the user moved or
// resized it, and whenever a screen changes its size or its room for windows.
class OnScreenKeeper : public QObject {
public:
    explicit OnScreenKeeper(QApplication& app) : QObject(&app) {
        watchManager(
            this, [this](QWidget* w) { framed(w); }, [this](QWidget* w) { released(w); });
        for (QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
        connect(&app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watch(screen);
            screensChanged();
        });
        connect(&app, &QGuiApplication::screenRemoved, this, &OnScreenKeeper::screensChanged);
        connect(&app, &QGuiApplication::primaryScreenChanged, this,
                &OnScreenKeeper::screensChanged);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (QWidget* w = windowOf(watched)) {
                    shown(w);
                }
                break;
            case QEvent::Hide:
                if (QWidget* w = windowOf(watched)) {
                    w->setProperty(kAwaitingFrame, QVariant());
                }
                break;
            case QEvent::Resize:
                // A window not yet framed is left to Qt and the manager: what Qt has of it then
                // can be a size the window had before it was shown, and a request made from it
                // would put the window back where it was before the manager placed it. It is
                // fitted once framed.
                if (QWidget* w = windowOf(watched); w && w->isVisible() && !sizedByManager(w) &&
                                                    !w->property(kAwaitingFrame).toBool()) {
                    fitting(w, [&] { fit(w, {w->geometry(), expectedFrame(w)}, true, false); });
                }
                break;
            case QEvent::Move:
                if (QWidget* w = windowOf(watched)) {
                    framed(w);
                }
                break;
            case QEvent::Expose:
                if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
                    if (QWidget* w = QWidget::find(window->winId()); w && w->isWindow()) {
                        framed(w);
                    }
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Set on a window shown and not yet framed by the manager.
    static constexpr const char* kAwaitingFrame = "widgetsAwaitingFrame";

    static QWidget* windowOf(QObject* watched) {
        if (!watched->isWidgetType()) {
            return nullptr;
        }
        auto* w = static_cast<QWidget*>(watched);
        return w->isWindow() && w->windowType() != Qt::Desktop ? w : nullptr;
    }

    // The frame the manager will draw round `w`, or has drawn, as Qt has it.
    QMargins expectedFrame(const QWidget* w) const {
        const QWindow* window = w->windowHandle();
        const QMargins now = window ? window->frameMargins() : QMargins();
        return now.isNull() && framedByManager(w) ? lastFrame_ : now;
    }

    void shown(QWidget* w) {
        growForWrappedTexts(w);
        // A dialog not yet placed is centred on its owner by Qt, inside the screen; moving
        // it here would stop that.
        const bool placedByQt = qobject_cast<QDialog*>(w) && !w->testAttribute(Qt::WA_Moved);
        const QMargins frame = expectedFrame(w);
        if (framedByManager(w)) {
            w->setProperty(kAwaitingFrame, true);
        }
        fitting(w, [&] { fit(w, {w->geometry(), frame}, !placedByQt, true); });
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
            showFileColumnsWhole(*files);
        }
    }

    // The first time `w` is seen framed since it was shown, it is fitted by where it is and its
    // frame, which later windows are then expected to have. (A move after that is the user's.)
    void framed(QWidget* w) {
        if (!w->isVisible() || !w->property(kAwaitingFrame).toBool()) {
            return;
        }
        const Placement now = placementOf(*w);
        if (now.frame.isNull()) {
            return;
        }
        w->setProperty(kAwaitingFrame, QVariant());
        lastFrame_ = now.frame;
        const QRect wanted = w->property(kFrameWanted).toRect();
        w->setProperty(kFrameWanted, QVariant());
        if (sizedByManager(w)) {
            return;
        }
        if (wanted.isValid()) {
            const QRect inside = wanted.marginsRemoved(now.frame);
            fitting(w, [&] {
                if (!fit(w, {inside, now.frame}, true, false)) {
                    requestPlacement(*w, inside);
                }
            });
        } else {
            fitting(w, [&] { fitAsPlaced(w, now); });
        }
    }

    // The manager let go of `w` after the user moved or resized it: a size it gave the window
    // meanwhile (a maximised window brought back to its size before) is fitted now, as the
    // manager may have dropped what the window asked for while it held it.
    void released(QWidget* w) {
        if (w->isVisible() && !sizedByManager(w) && !w->property(kAwaitingFrame).toBool()) {
            const Placement now = placementOf(*w);
            if (now.inside.size() != w->size() || !fits(w, now)) {
                fitting(w, [&] { fitAsPlaced(w, now); });
            }
        }
    }

    // Whether `w`, at `now`, is no larger than the room its screen leaves.
    static bool fits(const QWidget* w, const Placement& now) {
        const QSize room = availableAround(now.inside, w).size();
        return now.outer().width() <= room.width() && now.outer().height() <= room.height();
    }

    void watch(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &OnScreenKeeper::screensChanged);
        connect(screen, &QScreen::availableGeometryChanged, this, &OnScreenKeeper::screensChanged);
    }

    // A screen changed its size or its room for windows, came or went: every window shown is
    // fitted again, once the changes that come together have all come.
    void screensChanged() {
        if (refitQueued_) {
            return;
        }
        refitQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refitQueued_ = false;
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && w->windowType() != Qt::ToolTip && !sizedByManager(w)) {
                        fitting(w, [&] { fitAsPlaced(w, placementOf(*w)); });
                    }
                }
            },
            Qt::QueuedConnection);
    }

    // Runs `fit` on `w`; the moves and resizes it makes are not fitted again meanwhile.
    void fitting(QWidget* w, const std::function<void()>& fit) {
        if (fitting_.contains(w)) {
            return;
        }
        fitting_.insert(w);
        fit();
        fitting_.remove(w);
    }

    QMargins lastFrame_;  // the frame the manager last drew round a window
    QSet<const QWidget*> fitting_;
    bool refitQueued_ = false;
};

}  // namespace

QRect keptInside(const QRect& frame, const QRect& available) {
    QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

void keepOnScreen(QWidget* w) {
    if (w && w->isWindow()) {
        growForWrappedTexts(w);
        fit(w, placementOf(*w), true, true);
    }
}

void placeFrameAt(QWidget& w, const QRect& frame) {
    w.setGeometry(frame);
    w.setProperty(kFrameWanted, frame);
}

void keepWindowsOnScreen(QApplication& app) {
    app.installEventFilter(new OnScreenKeeper(app));
}

}  // namespace widgets
