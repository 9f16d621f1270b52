#pragma once
// Keeps a grid's columns fitted to its view as `fitColumns` says, measuring the texts
// of the grid's rows and titles, and keeps the widths the user gives columns by hand.

#include <vector>

class QTableView;

namespace widgets {

// The width the texts of column `column`'s rows (those Qt samples) take in `grid`.
int dataWidth(const QTableView& grid, int column);
// That, or the title's width on one line where it is wider.
int contentWidth(QTableView& grid, int column);

// Keeps the columns of `grid` fitted to its view: each `usual` wide while they all
// fit, and never narrower than its title's longest word (a `WrappingHeader` wraps
// titles) and the texts of its rows. When they do not fit, `fitColumns` says what gives
// way: the room beyond the texts first, then the `freeText` columns (messages, names),
// the longest first; dates, codes, numbers and types stay whole, and the grid scrolls
// sideways, shortening nothing, when even that is not enough. Fitted again, with the
// texts measured anew, as the grid is shown and as its view's width changes; a hidden
// grid is fitted when it is shown. Called again when the rows change. A column the
// user sizes by hand keeps that width from then on, through new rows, new widths of the
// view and new columns after it; the others are fitted round it as he lets go, and show
// whole (the grid scrolls sideways where they do not fit). A shortened cell shows its
// whole text as a tool tip.
void keepColumnsInView(QTableView& grid, std::vector<int> usual, std::vector<int> freeText = {});

// The columns of free text `grid`'s fitting may shorten.
std::vector<int> freeTextColumns(const QTableView& grid);

}  // namespace widgets
