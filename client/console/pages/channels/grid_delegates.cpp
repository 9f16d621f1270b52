/*
 * Paints a cell as the style normally would, without its text, then centres a picture over it. The
 * picture is a line-state picture chosen from the cell's number, or an active mark chosen by
 * whether its text is "Да". sizeHint widens and heightens the cell to fit the picture.
 */
#include "grid_delegates.h"

#include <QApplication>
#include <QPainter>

#include "channel_pictures.h"

void PictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The cell's background and selection as for any other cell, without its text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so that the number, "Да" or "Нет" is not drawn under the picture.
    opt.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid()) {
        return;
    }
    const QPixmap pm = kind_ == Kind::LineState
                           ? pictures::lineState(value.toInt())
                           : pictures::activeMark(value.toString() == QStringLiteral("Да"));
    // lineState gives a null pixmap for undefined states, so such a cell stays blank apart from
    // its background.
    if (pm.isNull()) {
        return;
    }
    const QRect r = option.rect;
    // For example, a 16-pixel mark in a 40×18 cell is drawn at left + 12 and top + 1.
    painter->drawPixmap(r.left() + (r.width() - pm.width()) / 2,
                        r.top() + (r.height() - pm.height()) / 2, pm);
}

QSize PictureDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int side = kind_ == Kind::LineState ? pictures::kLineStateSize : pictures::kMarkSize;
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Leaves 4 pixels of width around the picture; for example, a 32-pixel line-state picture asks
    // for at least 36 pixels of width.
    return {std::max(s.width(), side + 4), std::max(s.height(), side)};
}
