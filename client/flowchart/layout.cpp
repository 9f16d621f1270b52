/*
 * Places blocks on the canvas and measures what the editor draws and hit-tests. ArrangeCommands
 * walks the main chain from the begin block, centring plain blocks on the begin block's axis and
 * handing each fork to placeFork. placeFork positions the fork from its four Layout extents, lays
 * out both branches recursively on their columns, and puts the join below the longer branch.
 * ResizeIfEqual keeps those extents in step with what the branches hold and propagates the change
 * to each enclosing fork. The remaining functions derive rectangles for connectors, jumps and the
 * selection frame, and find the block or connector under a point.
 */
#include "flowchart/layout.h"

#include <algorithm>

#include "flowchart/block_catalogue.h"
#include "program/opcode.h"

namespace flowchart {

namespace {

// Ordinary blocks of a new branch need 21 pixels toward the axis and 42 in all.
constexpr int kMinInner = 21;
constexpr int kMinOuter = 42;

// A fork's NextIndex is its no connector, so the chain continues after its join instead.
int32_t nextInChain(const Diagram& d, int32_t i) {
    const TCommand& c = d.CmdArray[i];
    return c.isFork() ? d.CmdArray[c.PairIndex].NextIndex : c.NextIndex;
}

void placeFork(Diagram& d, int f, int axis, int& y);

// Places the chain from `first` up to `join` on column `column`; returns the y below it.
int placeBranch(Diagram& d, int32_t first, int32_t join, int column, int y, int shift) {
    // The walk stops at the join, at an invalid index, or after blockCount steps, which bounds a
    // malformed chain.
    int guard = d.blockCount();
    for (int32_t k = first; k != join && d.validBlock(k) && guard-- > 0;) {
        TCommand& c = d.CmdArray[k];
        if (c.isFork()) {
            placeFork(d, k, column, y);
        } else {
            c.Left = column - c.Width / 2 + shift;
            c.Top = y;
            y = c.Top + c.Height + kBlockGap;
        }
        k = nextInChain(d, k);
    }
    return y;
}

void placeFork(Diagram& d, int f, int axis, int& y) {
    TCommand& fork = d.CmdArray[f];
    const auto& L = fork.Layout;
    fork.Width = forkWidth(L);
    // Layout holds no-inner, yes-inner, no-outer and yes-outer, in the order ResizeIfEqual reads
    // them. The fork's left edge lies the no branch's outer extent plus the margin to the left of
    // the axis.
    fork.Left = axis - L[2] - kForkMargin;
    fork.Top = y;
    const int start = fork.Top + fork.Height + kBlockGap;
    const int32_t join = fork.PairIndex;
    const int left = fork.Left;
    const int width = fork.Width;
    const auto layout = fork.Layout;
    // Blocks of the no branch sit one pixel further right than those of the yes branch.
    const int noBottom = placeBranch(d, fork.NoIndex, join, noColumn(fork), start, 1);
    const int yesBottom =
        placeBranch(d, d.CmdArray[f].YesIndex, join, yesColumn(d.CmdArray[f]), start, 0);
    TCommand& j = d.CmdArray[join];
    j.Left = left;
    j.Width = width;
    j.Layout = layout;
    // The join takes the fork's width and layout, sits below the lower of the two branches, and
    // the chain continues below it.
    j.Top = std::max(noBottom, yesBottom);
    y = j.Top + j.Height + kBlockGap;
}

}  // namespace

// The no column lies Layout[0] plus kForkMargin left of the fork's axis, which is Left + Layout[2]
// + kForkMargin. With axis 300 and Layout {21, 21, 42, 42}, Left is 258 - kForkMargin and the no
// column is 279 - kForkMargin.
int noColumn(const TCommand& fork) {
    return fork.Left + fork.Layout[2] - fork.Layout[0];
}

// The yes column mirrors it, Layout[1] plus kForkMargin right of the axis: 321 + kForkMargin in
// the same example.
int yesColumn(const TCommand& fork) {
    return fork.Left + fork.Layout[2] + 2 * kForkMargin + fork.Layout[1];
}

void ArrangeCommands(Diagram& d) {
    if (d.CmdArray.empty()) {
        return;
    }
    const TCommand& begin = d.CmdArray[0];
    // The begin block's centre fixes the axis, and the begin block's own position is taken as
    // given.
    const int axis = begin.Left + begin.Width / 2;
    int y = begin.Top + begin.Height + kBlockGap;
    int guard = d.blockCount();
    for (int32_t k = begin.NextIndex; d.validBlock(k) && guard-- > 0;) {
        TCommand& c = d.CmdArray[k];
        if (c.isFork()) {
            placeFork(d, k, axis, y);
        } else {
            c.Left = axis - c.Width / 2;
            c.Top = y;
            y = c.Top + c.Height + kBlockGap;
        }
        k = nextInChain(d, k);
    }
}

void ResizeIfEqual(Diagram& d, int f, TBranch branch, bool force) {
    // What the branch holds decides its size: a nested fork needs its near side plus the
    // margin toward the axis, and everything must fit inside the outer edge.
    const bool yes = branch == brYes;
    const int32_t join = d.CmdArray[f].PairIndex;
    struct Item {
        int inner;  // 0 for ordinary blocks
        int far;
    };
    std::vector<Item> items;
    int guard = d.blockCount();
    for (int32_t k = yes ? d.CmdArray[f].YesIndex : d.CmdArray[f].NoIndex;
         k != join && d.validBlock(k) && guard-- > 0; k = nextInChain(d, k)) {
        const TCommand& c = d.CmdArray[k];
        if (c.isFork()) {
            // A nested fork's near side is the one facing the enclosing axis: its no extent
            // (Layout[2]) when it sits in a yes branch, and its yes extent when it sits in a no
            // branch.
            const int nearSide = (yes ? c.Layout[2] : c.Layout[3]) + kForkMargin;
            const int farSide = (yes ? c.Layout[3] : c.Layout[2]) + kForkMargin;
            items.push_back({nearSide, farSide});
        } else {
            // A plain block is centred on its column and reaches Width - Width/2 beyond it: 50 for
            // width 100, 51 for width 101.
            items.push_back({0, c.Width - c.Width / 2});
        }
    }
    TCommand& fork = d.CmdArray[f];
    int& inner = yes ? fork.Layout[1] : fork.Layout[0];
    int& outer = yes ? fork.Layout[3] : fork.Layout[2];
    int needInner = kMinInner;
    for (const Item& it : items) {
        needInner = std::max(needInner, it.inner);
    }
    // With force the branch is fitted exactly and may narrow; otherwise it only grows.
    inner = force ? needInner : std::max(inner, needInner);
    int needOuter = kMinOuter;
    for (const Item& it : items) {
        // The outer extent is measured from the same point as the inner one, so each item needs
        // inner plus its far extent. Example: inner 21 and a block of width 100 give max(42, 21 +
        // 50) = 71.
        needOuter = std::max(needOuter, inner + it.far);
    }
    outer = force ? needOuter : std::max(outer, needOuter);
    fork.Width = forkWidth(fork.Layout);

    const int32_t in = fork.InLink;
    if (!d.validLink(in)) {
        return;
    }
    const int32_t h = d.LinkArray[in].BranchLink;
    if (!d.validLink(h)) {
        return;
    }
    const int32_t parent = d.LinkArray[h].FromIndex;
    if (d.validBlock(parent) && d.CmdArray[parent].isFork()) {
        // The enclosing fork is found through this fork's entering connector and resized, with the
        // same force, on the side that holds it, so the change reaches every level outward.
        ResizeIfEqual(d, parent, d.CmdArray[parent].OutLink == h ? brYes : brNo, force);
    }
}

LinkGeometry linkGeometry(const Diagram& d, int link) {
    const TCommandLink& l = d.LinkArray[link];
    const TCommand& s = d.CmdArray[l.FromIndex];
    const TCommand& t = d.CmdArray[l.ToIndex];
    int x = 0;
    if (s.isFork()) {
        // A fork's no connector leaves at the no column and its yes connector near the right side;
        // a plain block's connector leaves from its middle.
        x = (s.NextIndex == link) ? s.Left + s.Layout[2] - s.Layout[0]
                                  : s.Left + s.Width - s.Layout[3] + s.Layout[1] - 1;
    } else if (s.isJoin()) {
        x = s.Left + s.Layout[2] + 29;
    } else {
        x = s.Left + s.Width / 2 - 1;
    }
    LinkGeometry g;
    // The connector box is 5 pixels wide around x and spans from the source's bottom to the
    // target's top.
    g.box = QRect(x - 2, s.bottom(), 5, t.Top - s.bottom());
    g.cappedTop = s.isFork();
    g.pointedEnd = t.isJoin();
    return g;
}

GotoGeometry gotoGeometry(const Diagram& d, int index) {
    GotoGeometry g;
    if (!d.validBlock(index) || d.CmdArray[index].Opcode != opGoto) {
        return g;
    }
    const int32_t label = d.CmdArray[index].PairIndex;
    if (!d.validBlock(label) || d.CmdArray[label].Opcode != opLabel) {
        return g;
    }
    const TCommand& G = d.CmdArray[index];
    const TCommand& L = d.CmdArray[label];
    constexpr int kVertWidth = 15;
    constexpr int kHorHeight = 10;
    // When jump and label share a row, only a horizontal bar is drawn, between their facing edges.
    if (L.Top == G.Top) {
        g.horVisible = true;
        const int top = L.Top + L.Height / 2 - 5;
        g.hor = L.Left > G.Left ? QRect(G.right(), top, L.Left - G.right(), kHorHeight)
                                : QRect(L.right(), top, G.Left - L.right(), kHorHeight);
        return g;
    }
    const bool above = L.Top < G.Top;
    const int vertTop = above ? L.Top + L.Height / 2 : G.Top + G.Height / 2;
    const int vertHeight = above ? G.Top - L.Top : L.Top - G.Top;
    // When they share a column, only a vertical bar is drawn, on the jump's right; vertTag records
    // whether the label is above.
    if (L.Left == G.Left) {
        g.vertVisible = true;
        g.vert = above ? QRect(G.right(), vertTop - 3, kVertWidth, vertHeight + 3)
                       : QRect(G.right(), vertTop, kVertWidth, vertHeight + 3);
        g.vertTag = above ? 1 : 0;
        return g;
    }
    // Otherwise both bars are drawn: a vertical one beside the jump across the span between rows,
    // and a horizontal one at the label's end of it.
    g.vertVisible = g.horVisible = true;
    const bool labelLeft = L.Left < G.Left;
    const int vertLeft = labelLeft ? G.right() : G.Left - kVertWidth;
    g.vert = QRect(vertLeft, vertTop, kVertWidth, vertHeight);
    const int horTop = above ? vertTop - 5 : vertTop + vertHeight - 5 - 1;
    // The horizontal part reaches across the vertical one to its outer side.
    g.hor = labelLeft ? QRect(L.right(), horTop, vertLeft + kVertWidth - L.right(), kHorHeight)
                      : QRect(vertLeft, horTop, L.Left - vertLeft, kHorHeight);
    return g;
}

TFrameRect commandsBounds(const Diagram& d) {
    // The left and top start large and the right and bottom start at zero, so an empty diagram
    // returns these starting values unchanged.
    TFrameRect r{16777215, 16777215, 0, 0};
    for (const TCommand& c : d.CmdArray) {
        r.Left = std::min(r.Left, c.Left);
        r.Top = std::min(r.Top, c.Top);
        r.Right = std::max(r.Right, c.right());
        r.Bottom = std::max(r.Bottom, c.bottom());
    }
    return r;
}

std::array<QRect, 4> selectionFrameSides(const TFrameRect& frame, int x, int y) {
    int width = frame.Right - frame.Left + 1;
    int height = frame.Bottom - frame.Top + 1;
    // A frame dragged backward has a width of 0 or less; the width is made positive and x moves to
    // its left end. Example: Right - Left = -5 gives width -4, so x moves by -5 and the width
    // becomes 6.
    if (width < 1) {
        x += width - 1;
        width = 2 - width;
    }
    if (height < 1) {
        y += height - 1;
        height = 2 - height;
    }
    // The four sides are left, top, right and bottom, each one pixel thick.
    return {QRect(x, y, 1, height), QRect(x, y, width, 1), QRect(x + width, y, 1, height),
            QRect(x, y + height, width, 1)};
}

QPoint dragFramePosition(const TFrameRect& frame, int x, int y, int downX, int downY, int scrollX,
                         int scrollY) {
    int left = frame.Left + x - downX;
    int top = frame.Top + y - downY;
    // The frame cannot be dragged above or to the left of the scrolled origin.
    if (left + scrollX < 0) {
        left = -scrollX;
    }
    if (top + scrollY < 0) {
        top = -scrollY;
    }
    return QPoint(left, top);
}

void MoveAllCommands(Diagram& d, int dx, int dy) {
    for (TCommand& c : d.CmdArray) {
        c.Left += dx;
        c.Top += dy;
    }
}

int blockAt(const Diagram& d, QPoint p) {
    // Returns the first block, in array order, whose rectangle contains the point.
    for (int i = 0; i < d.blockCount(); ++i) {
        const TCommand& c = d.CmdArray[i];
        if (QRect(c.Left, c.Top, c.Width, c.Height).contains(p)) {
            return i;
        }
    }
    return -1;
}

int linkAt(const Diagram& d, QPoint p) {
    for (int j = 0; j < d.linkCount(); ++j) {
        if (linkGeometry(d, j).box.contains(p)) {
            return j;
        }
    }
    return -1;
}

// x is relative to the block's left edge. Plain blocks always pass; a fork or join passes when x
// lies between the offsets of its no and yes connectors.
bool withinBranchColumns(const TCommand& cmd, int x) {
    if (!cmd.isFork() && !cmd.isJoin()) {
        return true;
    }
    return x >= cmd.Layout[2] - cmd.Layout[0] && x <= cmd.Width - cmd.Layout[3] + cmd.Layout[1];
}

}  // namespace flowchart
