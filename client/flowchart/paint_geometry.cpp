#include "flowchart/paint_geometry.h"

namespace flowchart {

// Computes, in box coordinates, what the painter draws for one block. framePen tries its cases in
// order: the current block, then the selection, then the hovered block or the hovered block's
// pair, then black, so a selected block stays red while hovered. forkShape and joinShape derive
// everything from Layout: the no column sits at L[2] - L[0] and the yes column at W - L[3] + L[1]
// - 1.
FramePen framePen(const Diagram& d, int index, int current, int hover) {
    if (index == current) {
        return FramePen{kCurrentFrame, PenStyle::Solid, 2};
    }
    const TCommand& c = d.CmdArray[index];
    if (c.Selected || c.InSelection) {
        return FramePen{kCurrentFrame, PenStyle::Dashed, 1};
    }
    if (index == hover || (d.validBlock(hover) && d.CmdArray[hover].PairIndex == index)) {
        return FramePen{kHoverFrame, PenStyle::Dashed, 1};
    }
    return FramePen{Qt::black, PenStyle::Dashed, 1};
}

QRect blockFrame(const TCommand& cmd, bool current) {
    // The frame is inset one pixel for the current block, which framePen draws with a 2-pixel pen.
    const int from = current ? 1 : 0;
    return QRect(QPoint(from, from), QPoint(cmd.Width - 1, cmd.Height));
}

ForkShape forkShape(const TCommand& fork) {
    const auto& L = fork.Layout;
    const int W = fork.Width;
    const int H = fork.Height;
    // This is the row of the side corners and horizontal leads: a box 30 high gives 14, one 15
    // high gives 6.
    const int h = H / 2 - 1;
    ForkShape s;
    s.pictureCentreX = L[2] + 30;
    s.noText = QPoint(L[2] - L[0], 0);
    s.yesTextEnd = W - L[3] + L[1];
    s.diamond = {QPoint(L[2], h), QPoint(L[2] + 29, 0), QPoint(L[2] + 58, h),
                 QPoint(L[2] + 29, H - 2)};
    s.noLead = {QPoint(L[2] + 1, h), QPoint(L[2] - L[0], h), QPoint(L[2] - L[0], H)};
    const int yesX = W - L[3] + L[1] - 1;
    s.yesLead = {QPoint(W - L[3] - 2, h), QPoint(yesX, h), QPoint(yesX, H)};
    return s;
}

JoinShape joinShape(const TCommand& join) {
    const auto& L = join.Layout;
    const int W = join.Width;
    const int H = join.Height;
    const int h = H / 2 - 1;
    JoinShape s;
    // The box spans the 60 pixels between the two sides, 42 to 102 for a new join.
    s.box = QRect(QPoint(L[2], 1), QPoint(W - L[3], H));
    s.noLead = {QPoint(L[2], h), QPoint(L[2] - L[0], h), QPoint(L[2] - L[0], -1)};
    const int yesX = W - L[3] + L[1] - 1;
    s.yesLead = {QPoint(W - L[3] - 1, h), QPoint(yesX, h), QPoint(yesX, -1)};
    return s;
}

}  // namespace flowchart
