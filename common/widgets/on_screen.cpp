#include "widgets/on_screen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "widgets/file_dialog_columns.h"
#include "widgets/scroll_inside.h"

namespace widgets {

namespace {

QRect availableFor(const QWidget* w) {
    const QScreen* s = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!s) {
        s = w->screen();
    }
    if (!s) {
        s = QGuiApplication::primaryScreen();
    }
    return s ? s->availableGeometry() : QRect();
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

// Shrinks the window to the room the screen leaves (a dialog larger than that scrolls its
// contents); `moveIn` also moves it inside.
void fit(QWidget* w, bool moveIn) {
    growForWrappedTexts(w);
    const QRect available = availableFor(w);
    if (available.isEmpty()) {
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        fitDialogInto(*dialog, available.size() - (w->frameGeometry().size() - w->size()));
    }
    const QRect frame = w->frameGeometry();
    const QRect kept = keptInside(frame, available);
    if (kept.size() != frame.size()) {
        w->resize(w->size() - (frame.size() - kept.size()));
    }
    if (moveIn && kept.topLeft() != frame.topLeft()) {
        w->move(keptInside(w->frameGeometry(), available).topLeft());
    }
}

class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->windowType() != Qt::Desktop) {
                // A dialog not yet placed is centred on its owner by Qt, inside the
                // screen; moving it here would stop that.
                const bool placedByQt =
                    qobject_cast<QDialog*>(w) && !w->testAttribute(Qt::WA_Moved);
                fit(w, !placedByQt);
                if (auto* files = qobject_cast<QFileDialog*>(w)) {
                    showFileColumnsWhole(*files);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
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
        fit(w, true);
    }
}

void keepWindowsOnScreen(QApplication& app) {
    app.installEventFilter(new OnScreenKeeper(&app));
}

}  // namespace widgets
