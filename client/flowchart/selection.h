#pragma once
// Which blocks are selected: `Selected` marks a block the user picked, `InSelection` every
// block inside a selected fork (its branches, nested forks and its join). The begin and end
// blocks are never selected; picking a join picks its fork.

#include <vector>

#include "flowchart/diagram.h"

namespace flowchart {

class Selection {
public:
    explicit Selection(Diagram& d) : d_(d) {}

    int SelectedCount = 0;
    // The block the property grid shows: never a join (its fork instead), the begin or the
    // end block.
    int CurrentCommand = -1;
    // The current fork was made current by way of its join.
    bool JoinPicked = false;

    // Makes block i current as the property grid shows it; -1 (or the begin or end block)
    // leaves no block current. Returns the new current block.
    int makeCurrent(int i);

    // A click on block i (Ctrl adds or removes, Shift selects the run from the current
    // block); i becomes current.
    void SelectCommand(int i, bool shift, bool ctrl);
    void MarkCommandSelected(int i);
    void DeselectCommand(int i);
    void DeselectAllCommands();
    void SelectCommandRange(int from, int to);
    // Rubber band: selects every block not yet in the selection whose top-left corner lies
    // within the frame (its corners taken in either order).
    void SelectInFrame(int left, int top, int right, int bottom);

    // Blocks whose flags or current state changed since the last call, for repainting.
    std::vector<int> takeChanged();

private:
    void touch(int i);
    void touchWithJoin(int i);
    // Calls f on every block inside fork `fork` (both branches, nested forks, the join).
    template <typename F>
    void forContents(int fork, F f);
    bool inSelection(int i) const;

    Diagram& d_;
    std::vector<int> changed_;
};

}  // namespace flowchart
