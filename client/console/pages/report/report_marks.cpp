#include "report_marks.h"

#include <algorithm>

namespace report {

QRectF markBox(QPointF at, QSizeF text, const QRectF& plot) {
    constexpr qreal kGap = 4;  // between the point and the figure's bottom
    QRectF box(QPointF(), text);
    box.moveCenter(QPointF(at.x(), at.y() - kGap - text.height() / 2));
    box.moveLeft(
        std::clamp(box.left(), plot.left(), std::max(plot.left(), plot.right() - box.width())));
    box.moveTop(
        std::clamp(box.top(), plot.top(), std::max(plot.top(), plot.bottom() - box.height())));
    return box;
}

}  // namespace report
