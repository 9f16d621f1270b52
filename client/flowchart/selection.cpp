/*
 * Keeps the Selected and InSelection flags on the diagram's blocks and the current block, and
 * records each block whose flags or current state change so that the view can repaint it.
 * Selecting a fork marks the fork Selected and everything inside it InSelection through
 * forContents, which walks both branches and recurses into nested forks. SelectCommand combines
 * makeCurrent with a plain, Ctrl or Shift pick. SelectCommandRange walks down the chain, or up
 * through incoming connectors, until the target block is covered. Callers drain the recorded
 * blocks with takeChanged.
 */
#include "flowchart/selection.h"

#include <algorithm>

#include "program/opcode.h"

namespace flowchart {

namespace {

// The block after i on its chain; a fork continues after its join.
int32_t nextInChain(const Diagram& d, int32_t i) {
    // A fork is stepped over whole: the chain goes on at its join's NextIndex, and a fork whose
    // PairIndex is invalid ends the chain with -1.
    const TCommand& c = d.CmdArray[i];
    if (c.isFork()) {
        return d.validBlock(c.PairIndex) ? d.CmdArray[c.PairIndex].NextIndex : -1;
    }
    return c.NextIndex;
}

}  // namespace

// Invalid indices such as -1 are dropped, so callers may pass CurrentCommand even when nothing is
// current.
void Selection::touch(int i) {
    if (d_.validBlock(i)) {
        changed_.push_back(i);
    }
}

// For a fork, its join is recorded as well.
void Selection::touchWithJoin(int i) {
    touch(i);
    if (d_.validBlock(i) && d_.CmdArray[i].isFork()) {
        touch(d_.CmdArray[i].PairIndex);
    }
}

// Swapping leaves changed_ empty for the next round; sort and unique return each index once in
// ascending order, so {5, 3, 5} becomes {3, 5}.
std::vector<int> Selection::takeChanged() {
    std::vector<int> out;
    std::swap(out, changed_);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

template <typename F>
void Selection::forContents(int fork, F f) {
    const TCommand& c = d_.CmdArray[fork];
    const int32_t join = c.PairIndex;
    // The no branch is walked first, then the yes branch; each walk stops at the join, at an
    // invalid index, or when its guard of blockCount steps runs out, so a cyclic chain cannot loop
    // forever.
    for (const int32_t first : {c.NoIndex, c.YesIndex}) {
        int guard = d_.blockCount();
        for (int32_t k = first; k != join && d_.validBlock(k) && guard-- > 0;
             k = nextInChain(d_, k)) {
            f(k);
            // nextInChain jumps past a nested fork's join, so the nested fork's contents, its join
            // included, are reached only through this recursion.
            if (d_.CmdArray[k].isFork()) {
                forContents(k, f);
            }
        }
    }
    // The join is visited once, after both branches.
    if (d_.validBlock(join)) {
        f(join);
    }
}

bool Selection::inSelection(int i) const {
    return d_.CmdArray[i].Selected || d_.CmdArray[i].InSelection;
}

// JoinPicked is cleared on every call and set only when a join is redirected to its fork; a join
// whose fork index is invalid becomes current itself.
int Selection::makeCurrent(int i) {
    const int previous = CurrentCommand;
    JoinPicked = false;
    int current = -1;
    if (d_.validBlock(i) && d_.CmdArray[i].Opcode != opBegin && d_.CmdArray[i].Opcode != opEnd) {
        current = i;
        if (d_.CmdArray[i].isJoin() && d_.validBlock(d_.CmdArray[i].PairIndex)) {
            current = d_.CmdArray[i].PairIndex;
            JoinPicked = true;
        }
    }
    CurrentCommand = current;
    // Repainting happens only on a real change, and it covers the old and the new block along with
    // their joins.
    if (previous != current) {
        touchWithJoin(previous);
        touchWithJoin(current);
    }
    return current;
}

void Selection::SelectCommand(int i, bool shift, bool ctrl) {
    if (!d_.validBlock(i)) {
        return;
    }
    // The current block from before the click is kept, because a Shift range starts there.
    const int previous = CurrentCommand;
    makeCurrent(i);
    touchWithJoin(i);
    if (ctrl) {
        // Ctrl on a Selected block removes it; Ctrl on any other block falls through and adds it
        // without clearing the rest.
        if (d_.CmdArray[i].Selected) {
            DeselectCommand(i);
            return;
        }
    } else if (shift) {
        // Shift adds the run to the existing selection, and it marks i only if the range walk
        // reaches it.
        SelectCommandRange(previous, i);
        return;
    } else {
        DeselectAllCommands();
    }
    MarkCommandSelected(i);
}

void Selection::MarkCommandSelected(int i) {
    if (!d_.validBlock(i)) {
        return;
    }
    // A join stands for its fork. Begin, end, and blocks already Selected or inside a selected
    // fork are skipped, so SelectedCount is never raised twice.
    if (d_.CmdArray[i].isJoin()) {
        i = d_.CmdArray[i].PairIndex;
        if (!d_.validBlock(i)) {
            return;
        }
    }
    TCommand& c = d_.CmdArray[i];
    if (c.Opcode == opBegin || c.Opcode == opEnd || c.Selected || c.InSelection) {
        return;
    }
    c.Selected = true;
    c.InSelection = false;
    touch(i);
    if (c.isFork()) {
        // Blocks inside the fork that were Selected themselves lose that flag and leave
        // SelectedCount. For a fork holding two such blocks, the count goes 2, 1, 0, and then 1
        // for the fork.
        forContents(i, [this](int k) {
            TCommand& inner = d_.CmdArray[k];
            if (inner.Selected) {
                --SelectedCount;
            }
            inner.Selected = false;
            inner.InSelection = true;
            touch(k);
        });
    }
    ++SelectedCount;
}

void Selection::DeselectCommand(int i) {
    // Only a Selected block can be removed: a join or a block inside a selected fork is ignored.
    if (!d_.validBlock(i) || !d_.CmdArray[i].Selected) {
        return;
    }
    TCommand& c = d_.CmdArray[i];
    c.Selected = false;
    c.InSelection = false;
    touch(i);
    --SelectedCount;
    // The contents need no count change, because while their fork is selected none of them is
    // Selected.
    if (c.isFork()) {
        forContents(i, [this](int k) {
            d_.CmdArray[k].Selected = false;
            d_.CmdArray[k].InSelection = false;
            touch(k);
        });
    }
}

void Selection::DeselectAllCommands() {
    for (int i = 0; i < d_.blockCount(); ++i) {
        TCommand& c = d_.CmdArray[i];
        if (c.Selected || c.InSelection) {
            c.Selected = c.InSelection = false;
            touch(i);
        }
    }
    SelectedCount = 0;
}

void Selection::SelectInFrame(int left, int top, int right, int bottom) {
    const auto between = [](int v, int a, int b) {
        return v >= std::min(a, b) && v <= std::max(a, b);
    };
    for (int i = 0; i < d_.blockCount(); ++i) {
        const TCommand& c = d_.CmdArray[i];
        // A fork selected here turns into InSelection any blocks inside it that the loop marked
        // earlier, and it makes later ones be skipped, so SelectedCount counts only the outermost
        // picks.
        if (!inSelection(i) && between(c.Left, left, right) && between(c.Top, top, bottom)) {
            MarkCommandSelected(i);
        }
    }
}

void Selection::SelectCommandRange(int from, int to) {
    // No current block (-1), or a target index of 0 or below, selects nothing. Equal Tops also
    // select nothing.
    if (!d_.validBlock(from) || !d_.validBlock(to) || to <= 0) {
        return;
    }
    const int fromTop = d_.CmdArray[from].Top;
    const int toTop = d_.CmdArray[to].Top;
    int guard = d_.blockCount();
    if (fromTop < toTop) {
        for (int32_t k = nextInChain(d_, from); d_.validBlock(k) && guard-- > 0;
             k = nextInChain(d_, k)) {
            MarkCommandSelected(k);
            // A marked join selects its enclosing fork whole, so the walk resumes from that fork,
            // which makes nextInChain go on after the fork's join.
            if (d_.CmdArray[k].isJoin()) {
                k = d_.CmdArray[k].PairIndex;  // the enclosing fork went whole
            }
            // The walk stops once the target is covered, whether it was picked itself or lies
            // inside a selected fork.
            if (inSelection(to)) {
                return;
            }
        }
    } else if (fromTop > toTop) {
        // The upward walk follows each block's InLink back to its FromIndex. A join found on the
        // way is replaced by its fork, so the fork is selected whole and the walk continues above
        // it. The walk ends where no valid incoming connector exists.
        for (int32_t k = from; guard-- > 0;) {
            const int32_t in = d_.CmdArray[k].InLink;
            if (!d_.validLink(in)) {
                return;
            }
            k = d_.LinkArray[in].FromIndex;
            if (d_.CmdArray[k].isJoin()) {
                k = d_.CmdArray[k].PairIndex;
            }
            if (!d_.validBlock(k)) {
                return;
            }
            MarkCommandSelected(k);
            if (inSelection(to)) {
                return;
            }
        }
    }
}

}  // namespace flowchart
