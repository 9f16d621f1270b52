#pragma once
// For tests of grids: a column's border dragged with the mouse, as a user widens it.

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace widgets::testing {

// Drags the right border of `column` of `grid` by `by` px (a negative `by` narrows it).
inline void dragColumnBorder(QTableView& grid, int column, int by) {
    QHeaderView* header = grid.horizontalHeader();
    QWidget* bar = header->viewport();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = bar->height() / 2;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseMove(bar, QPoint(x + by / 2, y));
    QTest::mouseMove(bar, QPoint(x + by, y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x + by, y));
}

}  // namespace widgets::testing
