#include "widgets/shortened_cells.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include "widgets/whole_text_tip.h"

namespace widgets {

namespace {

// The options the view's delegate measures a cell with; the delegate adds what the
// cell's own data says (its font, its picture).
QStyleOptionViewItem cellOption(const QAbstractItemView& view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    option.textElideMode = view.textElideMode();
    option.rect = view.visualRect(index);
    return option;
}

// Whether `view` draws the text of `index` shortened: the cell's delegate asks for more
// width for it than the cell has. (A cell as wide as the delegate asks draws its text
// whole, to the pixel.)
bool cellShortened(const QAbstractItemView& view, const QModelIndex& index) {
    if (!index.isValid() || index.data().toString().isEmpty()) {
        return false;
    }
    const QStyleOptionViewItem option = cellOption(view, index);
    return view.itemDelegateForIndex(index)->sizeHint(option, index).width() > option.rect.width();
}

class ShortenedCellTips : public QObject {
public:
    explicit ShortenedCellTips(QAbstractItemView& view) : QObject(&view), view_(view) {
        view.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QObject::eventFilter(watched, event);
        }
        const auto* help = static_cast<const QHelpEvent*>(event);
        const QModelIndex index = view_.indexAt(help->pos());
        if (cellShortened(view_, index)) {
            showWholeTextTip(help->globalPos(), index.data().toString(), view_.viewport(),
                             view_.visualRect(index));
            return true;
        }
        if (index.data(Qt::ToolTipRole).isValid()) {
            return QObject::eventFilter(watched, event);  // the view shows the model's own
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }

private:
    QAbstractItemView& view_;
};

}  // namespace

void showShortenedCellsWhole(QAbstractItemView& view) {
    new ShortenedCellTips(view);
}

}  // namespace widgets
