/*
 * Installs itself as an event filter on the given edit, which also becomes its QObject parent and
 * so deletes it. A key press is swallowed only when its text begins with a printable character
 * that the predicate rejects.
 */
#include "key_filter.h"

#include <QKeyEvent>
#include <QWidget>

namespace sonalet::ui {

KeyFilter::KeyFilter(QWidget* edit, std::function<bool(QChar)> accepts)
    : QObject(edit), accepts_(std::move(accepts)) {
    edit->installEventFilter(this);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text[0].isPrint() && !accepts_(text[0])) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sonalet::ui
