#include "widgets/list_width.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace widgets {

namespace {

// The width `list` takes to show its widest item whole with a vertical scroll bar beside.
int itemsWidth(const QAbstractItemView& list) {
    return list.sizeHintForColumn(0) + 2 * list.frameWidth() +
           list.verticalScrollBar()->sizeHint().width();
}

// The width of the screen `w` is on.
int screenWidth(const QWidget& w) {
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
}

// Widens the list of a combo box as its items change. The box's list opens at least as
// wide as the list's least width.
class WholeList : public QObject {
public:
    explicit WholeList(QComboBox& box) : QObject(&box), box_(box) {
        const QAbstractItemModel* model = box.model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &WholeList::widen);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &WholeList::widen);
        connect(model, &QAbstractItemModel::modelReset, this, &WholeList::widen);
        connect(model, &QAbstractItemModel::dataChanged, this, &WholeList::widen);
        box.installEventFilter(this);
        widen();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange) {
            widen();
        } else if (event->type() == QEvent::StyleChange) {
            // Measured once the box has its new style's way of drawing items.
            QMetaObject::invokeMethod(this, &WholeList::widen, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A list that opens is a window of its own: it may take the screen's whole width, its
    // frame round it.
    void widen() {
        QAbstractItemView& list = *box_.view();
        int frame = 0;
        if (const auto* popup = qobject_cast<const QFrame*>(list.parentWidget())) {
            const QMargins m = popup->layout() ? popup->layout()->contentsMargins() : QMargins();
            frame = 2 * popup->frameWidth() + m.left() + m.right();
        }
        list.setMinimumWidth(std::min(itemsWidth(list), screenWidth(list) - frame));
    }

    QComboBox& box_;
};

}  // namespace

void widenToItems(QAbstractItemView& list) {
    list.setMinimumWidth(std::min(itemsWidth(list), screenWidth(list) * 3 / 4));
}

void openListWhole(QComboBox& box) {
    new WholeList(box);
}

}  // namespace widgets
