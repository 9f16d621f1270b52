#pragma once
// The cells an item view draws shorter than their texts ("Шлейф разомкнут, трубка п…"),
// and the tool tip that then gives the whole text, as desktop programs do. For views whose
// cells keep their texts on one line, drawn by the style.

class QAbstractItemView;

namespace widgets {

// From now on, hovering a shortened cell of `view` shows its whole text as a tool tip
// (on more lines where it is wider than the screen), and a cell shown whole shows none (but the
// tool tip its model gives, if any). Called once for a view.
void showShortenedCellsWhole(QAbstractItemView& view);

}  // namespace widgets
