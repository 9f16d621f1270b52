#pragma once
// How the list pages' grids look: whole-row selection, fixed row height, row
// numbers in the vertical header, and columns at least as wide as their contents.

#include <functional>

class QMenu;
class QTableView;

namespace gridsetup {

// Rows `rowHeight` high, or higher where the font needs it.
void prepare(QTableView& grid, int rowHeight);
// Each column `minWidth(column)` wide, or as wide as the texts of its rows need, while
// the columns fit the grid's view; when they do not, they narrow as
// widgets::keepColumnsInView says (again as the grid is shown and as its width
// changes): first the room beyond their texts, then the columns of free text the model
// names (widgets::kFreeTextRole), never below their titles' longest words.
void fitColumns(QTableView& grid, int columns, int (*minWidth)(int column));
// A right click on a cell selects its row and, when `hasRecords` says there are
// records to act on, opens `menu` there.
void popupOnRecords(QTableView& grid, QMenu* menu, std::function<bool()> hasRecords);

// The commands of a list page's grid: Enter or a double click on a row, Insert and Delete.
struct Commands {
    std::function<void()> enter;
    std::function<void()> insert;
    std::function<void()> remove;
};
void takeCommands(QTableView& grid, Commands commands);

}  // namespace gridsetup
