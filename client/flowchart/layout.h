#pragma once
// Placement of the flowchart: blocks top-down from the begin block, forks with their no
// branch to the left and yes branch to the right; fork widening; connector and jump
// geometry for the painter; hit testing.

#include <QPoint>
#include <QRect>
#include <array>

#include "flowchart/diagram.h"

namespace flowchart {

inline constexpr int kBlockGap = 20;    // vertical space between blocks
inline constexpr int kForkMargin = 30;  // space either side of a fork's axis

// Places every block; the begin block stays where it is.
void ArrangeCommands(Diagram& d);

// Widens (or, forced, fits) one branch of fork `fork` to what the branch holds, updates the
// fork's width and passes the change on to the fork that encloses it.
void ResizeIfEqual(Diagram& d, int fork, TBranch branch, bool force);

// X of the no-branch and yes-branch columns of an arranged fork.
int noColumn(const TCommand& fork);
int yesColumn(const TCommand& fork);

// The strip a connector occupies: five pixels wide, from the bottom of its source block to
// the top of its target.
struct LinkGeometry {
    QRect box;
    bool cappedTop = false;   // leaves a fork
    bool pointedEnd = false;  // enters a join
};
LinkGeometry linkGeometry(const Diagram& d, int link);

// The dotted connector from a jump to its label: a horizontal part (10 high) and a
// vertical part (15 wide), either of which may be hidden.
struct GotoGeometry {
    bool horVisible = false;
    QRect hor;
    bool vertVisible = false;
    QRect vert;
    int vertTag = 0;  // with only the vertical part: 1 label above, 0 label below
};
// Nothing visible unless `index` is a jump whose pair is a label block.
GotoGeometry gotoGeometry(const Diagram& d, int index);

struct TFrameRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Smallest left and top, largest right and bottom edge of all blocks.
TFrameRect commandsBounds(const Diagram& d);

// The four one-pixel sides of the dotted frame drawn with its top-left corner at (x, y):
// left, top, right, bottom. A rubber band dragged up or left is drawn from its other corner.
std::array<QRect, 4> selectionFrameSides(const TFrameRect& frame, int x, int y);

// Where the frame of a diagram drag is drawn while the mouse is at (x, y) inside the block
// pressed at (downX, downY): moved by the mouse, but never left of or above the canvas's
// origin given the scroll positions.
QPoint dragFramePosition(const TFrameRect& frame, int x, int y, int downX, int downY, int scrollX,
                         int scrollY);

// Shifts every block (the layout then follows the begin block).
void MoveAllCommands(Diagram& d, int dx, int dy);

// The block or connector under a canvas point, -1 for none.
int blockAt(const Diagram& d, QPoint p);
int linkAt(const Diagram& d, QPoint p);

// Whether x (inside the block) lies between a fork's or join's branch columns, where its
// hint and hover apply.
bool withinBranchColumns(const TCommand& cmd, int x);

}  // namespace flowchart
