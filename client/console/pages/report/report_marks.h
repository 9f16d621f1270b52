#pragma once
// Where the chart writes a cell's count: centred just above its point, pushed in
// from any edge of the plot it would cross, so that the figure is always whole.

#include <QRectF>

namespace report {

// The box of a figure of `text` size for the point `at`, inside `plot`.
QRectF markBox(QPointF at, QSizeF text, const QRectF& plot);

}  // namespace report
