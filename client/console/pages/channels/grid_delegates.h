#pragma once
// Cells of the channel page's grids that show a picture in place of their text:
// the line state of a channel and whether a schedule is active.

#include <QStyledItemDelegate>

class PictureDelegate : public QStyledItemDelegate {
public:
    enum class Kind { LineState, ActiveMark };

    explicit PictureDelegate(Kind kind, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), kind_(kind) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Kind kind_;
};
