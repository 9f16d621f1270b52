#pragma once
// How a grid's columns share a view too narrow for all of them: what must go is
// taken first from the room columns have beyond their texts, then from the free
// texts (messages, names), the longest first, so that dates, codes, numbers and
// types always show whole. When even that is not enough the grid scrolls sideways,
// and then nothing is shortened. A width the user gave a column stays as it is, and
// then the others show whole: the grid scrolls sideways where they do not fit.

#include <QtCore/qnamespace.h>
#include <vector>

namespace widgets {

// The role of a model's column title data that is true for a column of free text,
// which may be shortened.
constexpr int kFreeTextRole = Qt::UserRole + 40;

// One column of a grid, as the fitting sees it.
struct ColumnTexts {
    int usual = 0;          // its width while there is room (0: the column is hidden)
    int data = 0;           // the widest text of its rows, with the cell's margins
    int title = 0;          // its title's longest word, with the header's margins
    bool freeText = false;  // a message or a name, which may be shortened
    int chosen = 0;         // the width the user gave it by hand (0: none), kept as it is
};

// The widths of `columns` in a view `room` wide. Each column is at least as wide as
// its title's longest word and its data (its texts), and `usual` while they all fit.
// When they do not, the columns give up first what they have beyond their texts, the
// widest first; then the free texts give way, the longest first, down to their titles.
// Other columns never go below their texts. When even that is too wide, the view
// scrolls sideways (the sum exceeds `room`), and the free texts show whole too, as
// a scrolling grid has no reason to shorten anything. A column the user sized by
// hand keeps that width and never gives way; while there is one, the free texts do not
// give way either (the user who widens a column asks to see more, not less).
std::vector<int> fitColumns(const std::vector<ColumnTexts>& columns, int room);

}  // namespace widgets
