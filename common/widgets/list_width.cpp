#include "widgets/list_width.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace widgets {

namespace {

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
    void widen() { widenToItems(*box_.view()); }

    QComboBox& box_;
};

}  // namespace

void widenToItems(QAbstractItemView& list) {
    const int need = list.sizeHintForColumn(0) + 2 * list.frameWidth() +
                     list.verticalScrollBar()->sizeHint().width();
    const QScreen* screen = list.screen() ? list.screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 3 / 4 : need;
    list.setMinimumWidth(std::min(need, most));
}

void openListWhole(QComboBox& box) {
    new WholeList(box);
}

}  // namespace widgets
