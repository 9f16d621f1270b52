#pragma once
// How a grid's columns share a view too narrow for all of them: what must go is
// taken from the widest columns first, so that a column of short values (a date,
// a type) keeps its content while a long message gives way.

#include <vector>

namespace widgets {

// The widths of columns that want `wants` in a view `room` wide. While they do not
// fit, the widest columns are cut to a common width, never below `least` (their
// titles). A column of `wants` 0 is hidden and left at 0.
std::vector<int> fitColumns(const std::vector<int>& wants, const std::vector<int>& least, int room);

}  // namespace widgets
