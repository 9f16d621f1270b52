#include "widgets/list_width.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "widgets/shortened_cells.h"
#include "widgets/whole_text_tip.h"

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

// Whether `box` shows its current text in less room than the text needs (Qt then cuts it).
bool currentTextShortened(const QComboBox& box) {
    const QString text = box.currentText();
    if (text.isEmpty() || box.isEditable()) {
        return false;  // a box typed in shows its text in a field of its own
    }
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.currentText = text;
    option.frame = box.hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, &box);
    int need = box.fontMetrics().horizontalAdvance(text) + 2;
    if (!box.itemIcon(box.currentIndex()).isNull()) {
        need += box.iconSize().width() + 4;
    }
    return field.width() < need;
}

// Widens the list of a combo box as its items change. The box's list opens at least as
// wide as the list's least width. An item still shortened gives its whole text as a tool tip,
// and so does the box while it shows its current item shortened.
class WholeList : public QObject {
public:
    explicit WholeList(QComboBox& box) : QObject(&box), box_(box) {
        showShortenedCellsWhole(*box.view());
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
        if (event->type() == QEvent::ToolTip && currentTextShortened(box_)) {
            const auto* help = static_cast<const QHelpEvent*>(event);
            showWholeTextTip(help->globalPos(), box_.currentText(), &box_, QRect());
            return true;
        }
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
