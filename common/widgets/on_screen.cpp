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
#include "widgets/scroll_inside.h"

namespace widgets {

namespace {

QRect availableFor(const QWidget* w) {
    const QScreen* s = QGuiApplication::screenAt(w->geometry().center());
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

// The frame the window system draws round `w` now (null before the manager has framed it):
// what the platform reads from the manager (on X, `_NET_FRAME_EXTENTS`), not what the widget
// noted at some earlier showing.
QMargins frameOf(const QWidget* w) {
    const QWindow* window = w->windowHandle();
    return window ? window->frameMargins() : QMargins();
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

// The window's frame, `frame` round its inside, at most as large as the room the screen leaves
// (a dialog larger than that scrolls its contents); `moveIn` also moves it inside.
// `dialogToHint`: a dialog that scrolls is made as large as its contents ask, within that room.
void fit(QWidget* w, QMargins frame, bool moveIn, bool dialogToHint) {
    const QRect available = availableFor(w);
    if (available.isEmpty()) {
        return;
    }
    const QSize around(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize room = available.size() - around;
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && (dialogToHint || w->width() > room.width() || w->height() > room.height())) {
        fitDialogInto(*dialog, room);
    }
    if (w->width() > room.width() || w->height() > room.height()) {
        w->resize(w->size().boundedTo(room));
    }
    // The inside's place on the screen, `geometry()`, as the window system last said it; the
    // widget's own `pos()` counts the frame it noted, which `move` goes by.
    const QRect outer = w->geometry().marginsAdded(frame);
    const QRect kept = keptInside(outer, available);
    if (moveIn && kept.topLeft() != outer.topLeft()) {
        w->move(w->pos() + (kept.topLeft() - outer.topLeft()));
    }
}

// Keeps every window inside the screen, its frame included. The manager frames a window only
// once it is shown: until then its frame is taken to be the last one the manager drew round a
// window of this program. Once the manager has framed the window (it moves or exposes it), it
// is fitted again by its real frame; and again after each change of its size.
class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;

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
                // Moved in once placed: a window not yet framed is placed by Qt or the manager.
                if (QWidget* w = windowOf(watched); w && w->isVisible()) {
                    const bool placed = !w->property(kAwaitingFrame).toBool();
                    fitting(w, [&] { fit(w, expectedFrame(w), placed, false); });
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

    // The frame the manager will draw round `w`, or has drawn.
    QMargins expectedFrame(const QWidget* w) const {
        const QMargins now = frameOf(w);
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
        fitting(w, [&] { fit(w, frame, !placedByQt, true); });
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
            showFileColumnsWhole(*files);
        }
    }

    // The first time `w` is seen framed since it was shown, it is fitted by its frame, which
    // later windows are then expected to have. (A move after that is the user's.)
    void framed(QWidget* w) {
        const QMargins frame = frameOf(w);
        if (!w->isVisible() || frame.isNull() || !w->property(kAwaitingFrame).toBool()) {
            return;
        }
        w->setProperty(kAwaitingFrame, QVariant());
        lastFrame_ = frame;
        fitting(w, [&] { fit(w, frame, true, false); });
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
        fit(w, frameOf(w), true, true);
    }
}

void keepWindowsOnScreen(QApplication& app) {
    app.installEventFilter(new OnScreenKeeper(&app));
}

}  // namespace widgets
