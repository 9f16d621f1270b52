/*
 * Checks forkShape and joinShape on a freshly arranged fork and its join, including that the leads
 * end where the branch connectors start, and checks framePen's order of precedence and
 * blockFrame's inset.
 */
#include "flowchart/paint_geometry.h"

#include <gtest/gtest.h>

#include "flowchart/test_support.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

TEST(PaintGeometry, NewForkAndItsJoin) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    ArrangeCommands(d);
    const ForkShape s = forkShape(d.CmdArray[f]);
    // 144 x 30 with layout 21, 21, 42, 42; h = 14.
    EXPECT_EQ(s.pictureCentreX, 72);
    EXPECT_EQ(s.noText, QPoint(21, 0));
    // yesTextEnd = 144 - 42 + 21 = 123, and the yes lead comes down one pixel left of it, at 122.
    EXPECT_EQ(s.yesTextEnd, 123);
    EXPECT_EQ(s.diamond, (std::array<QPoint, 4>{QPoint(42, 14), QPoint(71, 0), QPoint(100, 14),
                                                QPoint(71, 28)}));
    EXPECT_EQ(s.noLead, (std::array<QPoint, 3>{QPoint(43, 14), QPoint(21, 14), QPoint(21, 30)}));
    EXPECT_EQ(s.yesLead,
              (std::array<QPoint, 3>{QPoint(100, 14), QPoint(122, 14), QPoint(122, 30)}));
    // The leads end where the branch connectors start.
    const LinkGeometry no = linkGeometry(d, d.CmdArray[f].NextIndex);
    // A connector's centre column is two right of its box's left: 90 + 2 - 71 = 21 for the no
    // branch.
    EXPECT_EQ(no.box.left() + 2 - d.CmdArray[f].Left, s.noLead[2].x());
    const LinkGeometry yes = linkGeometry(d, d.CmdArray[f].OutLink);
    EXPECT_EQ(yes.box.left() + 2 - d.CmdArray[f].Left, s.yesLead[2].x());

    const JoinShape j = joinShape(d.CmdArray[d.CmdArray[f].PairIndex]);
    // 144 x 15; h = 6.
    EXPECT_EQ(j.box, QRect(QPoint(42, 1), QPoint(102, 15)));
    // The join's leads end at y -1, above the box's top.
    EXPECT_EQ(j.noLead, (std::array<QPoint, 3>{QPoint(42, 6), QPoint(21, 6), QPoint(21, -1)}));
    EXPECT_EQ(j.yesLead, (std::array<QPoint, 3>{QPoint(101, 6), QPoint(122, 6), QPoint(122, -1)}));
}

TEST(PaintGeometry, FramePens) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int j = d.CmdArray[f].PairIndex;
    const int b = append(d, -1, brMain, opPickUp);
    d.CmdArray[b].Selected = true;
    const FramePen current = framePen(d, b, b, -1);
    EXPECT_EQ(current.color, QColor(255, 0, 0));
    EXPECT_EQ(current.style, PenStyle::Solid);
    EXPECT_EQ(current.width, 2);
    EXPECT_EQ(framePen(d, b, -1, b).color, QColor(255, 0, 0));   // selection wins over hover
    // Hover reaches the join through the fork's PairIndex.
    EXPECT_EQ(framePen(d, j, -1, f).color, QColor(0, 209, 28));  // the hovered fork's join
    EXPECT_EQ(framePen(d, f, -1, -1).color, QColor(Qt::black));
    EXPECT_EQ(framePen(d, f, -1, -1).style, PenStyle::Dashed);
    // Block b is 42 x 42, so the frame ends at (41, 42).
    EXPECT_EQ(blockFrame(d.CmdArray[b], true), QRect(QPoint(1, 1), QPoint(41, 42)));
    EXPECT_EQ(blockFrame(d.CmdArray[b], false), QRect(QPoint(0, 0), QPoint(41, 42)));
}

}  // namespace
}  // namespace flowchart
