#include "widgets/list_width.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace widgets {

void widenToItems(QAbstractItemView& list) {
    const int need = list.sizeHintForColumn(0) + 2 * list.frameWidth() +
                     list.verticalScrollBar()->sizeHint().width();
    const QScreen* screen = list.screen() ? list.screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 3 / 4 : need;
    list.setMinimumWidth(std::min(need, most));
}

}  // namespace widgets
