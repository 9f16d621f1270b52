#pragma once
// What the chart writes itself. A cell's count: centred just above its point, pushed
// in from any edge of the plot it would cross, so that the figure is always whole.

#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>

namespace report {

// The box of a figure of `text` size for the point `at`, inside `plot`.
QRectF markBox(QPointF at, QSizeF text, const QRectF& plot);

// The vertical axis' title, "Количество событий", stands along the plot's height: on
// one line when it fits, else its words on as many lines as they need, a word longer
// than the height shortened with "…".
QStringList titleLines(const QString& title, const QFontMetricsF& fm, qreal length);

}  // namespace report
