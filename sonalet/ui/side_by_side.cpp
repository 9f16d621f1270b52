/*
 * Lays two widgets out in one box layout whose direction follows the width: each resize compares
 * the width with the least row width and turns the row into a column when the width falls short,
 * or back into a row when it fits again.
 */
#include "side_by_side.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace sonalet::ui {

namespace {

int leastWidth(const QWidget* w) {
    return std::max(w->minimumSizeHint().width(), w->minimumWidth());
}

}  // namespace

SideBySide::SideBySide(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent), first_(first), second_(second) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the second block take the spare width and sit at the right.
    layout_->addWidget(first_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout_->addWidget(second_, 1, Qt::AlignRight | Qt::AlignVCenter);
}

int SideBySide::rowWidth() const {
    const QMargins m = contentsMargins();
    return leastWidth(first_) + layout_->spacing() + leastWidth(second_) + m.left() + m.right();
}

void SideBySide::arrange(int width) {
    // Least widths 200 and 150, spacing 6 and no margins give a row width of 356, so a width of
    // 355 stacks them.
    const auto direction = width >= rowWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction == layout_->direction()) {
        return;
    }
    layout_->setDirection(direction);
    // One above the other, both start at the left.
    layout_->setAlignment(second_, direction == QBoxLayout::LeftToRight
                                       ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
}

void SideBySide::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

}  // namespace sonalet::ui
