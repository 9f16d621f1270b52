#pragma once
// How a grid's columns share a view too narrow for all of them: what must go is
// taken first from the room columns have beyond their texts, then from the widest
// columns, so that a column of short values (a date, a type) keeps its content while
// a long message gives way.

#include <vector>

namespace widgets {

// The widths of columns that want `wants` in a view `room` wide. While they do not
// fit, the columns give up first what they have beyond `needs` (their texts' widths;
// none when empty), then the widest columns are cut to a common width, never below
// `least` (their titles' longest words). A column of `wants` 0 is hidden and left at 0.
std::vector<int> fitColumns(const std::vector<int>& wants, const std::vector<int>& needs,
                            const std::vector<int>& least, int room);

}  // namespace widgets
