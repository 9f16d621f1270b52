/*
 * Placement helpers for what the chart draws itself. markBox places a count's figure just above
 * its point, inside the plot. titleLines breaks the vertical axis' title into lines that fit a
 * given length.
 */
#include "report_marks.h"

#include <algorithm>

namespace report {

QRectF markBox(QPointF at, QSizeF text, const QRectF& plot) {
    constexpr qreal kGap = 4;  // between the point and the figure's bottom
    QRectF box(QPointF(), text);
    // The box is first centred on the point's x, with its bottom kGap above the point.
    box.moveCenter(QPointF(at.x(), at.y() - kGap - text.height() / 2));
    // The max keeps the upper bound of the clamp at or above its lower bound, which std::clamp
    // needs; a box wider than the plot then sits on the plot's left edge.
    box.moveLeft(
        std::clamp(box.left(), plot.left(), std::max(plot.left(), plot.right() - box.width())));
    box.moveTop(
        std::clamp(box.top(), plot.top(), std::max(plot.top(), plot.bottom() - box.height())));
    return box;
}

QStringList titleLines(const QString& title, const QFontMetricsF& fm, qreal length) {
    QStringList lines;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = lines.isEmpty() ? QString() : lines.back() + QLatin1Char(' ') + word;
        // The first word always starts a line. Each later word joins the last line while the
        // joined text fits, and otherwise starts a line of its own, elided only when that word
        // alone is longer than `length`.
        if (!lines.isEmpty() && fm.horizontalAdvance(joined) <= length) {
            lines.back() = joined;
        } else {
            lines << fm.elidedText(word, Qt::ElideRight, length);
        }
    }
    return lines;
}

}  // namespace report
