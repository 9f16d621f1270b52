#pragma once
// How the channel page's grids look: whole-row selection, fixed row height, row
// numbers in the vertical header, and columns at least as wide as their contents.

class QTableView;

namespace gridsetup {

void prepare(QTableView& grid, int rowHeight);
// Each column as wide as its contents and title need, and at least `minWidth(column)`.
void fitColumns(QTableView& grid, int columns, int (*minWidth)(int column));

}  // namespace gridsetup
