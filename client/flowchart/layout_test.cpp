/*
 * Pins the layout to exact pixels: the start diagram, a fork with filled branches, fork widening
 * from nesting on either side and shrinking after a delete, a moved begin block, the selection
 * frame and drag, hit testing and the jump connector. Layout[2] and Layout[3] hold the no and yes
 * side widths, Layout[0] and Layout[1] the column offsets inside them, and a fork is no side + 60
 * + yes side wide.
 */
#include "flowchart/layout.h"

#include <gtest/gtest.h>

#include "flowchart/test_support.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

QRect box(const TCommand& c) {
    return QRect(c.Left, c.Top, c.Width, c.Height);
}

// The end block sits kBlockGap below the begin block, 100 + 17 + 20 = 137, and the connector fills
// that gap with its centre column at 140 + 2 = 142.
TEST(Layout, EmptyDiagram) {
    Diagram d = startDiagram();
    EXPECT_EQ(box(d.CmdArray[0]), QRect(100, 100, 86, 17));
    EXPECT_EQ(box(d.CmdArray[1]), QRect(100, 137, 86, 17));
    const LinkGeometry g = linkGeometry(d, 0);
    EXPECT_EQ(g.box, QRect(140, 117, 5, 20));
    EXPECT_FALSE(g.cappedTop);
    EXPECT_FALSE(g.pointedEnd);
}

// Each block follows 20 below the previous one: 137 + 30 + 20 = 187, then 187 + 42 + 20 = 249, the
// join at 249 + 42 + 20 = 311 and the end block at 311 + 15 + 20 = 346.
TEST(Layout, ForkWithBlocksInBothBranches) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int yes1 = append(d, f, brYes, opPickUp);
    const int yes2 = append(d, f, brYes, opHangUp);
    const int no1 = append(d, f, brNo, opDial);
    ArrangeCommands(d);
    const int j = d.CmdArray[f].PairIndex;
    // Axis 143: the fork is 144 wide, 42 + 30 left of it.
    EXPECT_EQ(box(d.CmdArray[f]), QRect(71, 137, 144, 30));
    // Yes column 71 + 42 + 60 + 21 = 194; no column 71 + 42 - 21 = 92, one pixel further right.
    EXPECT_EQ(box(d.CmdArray[yes1]), QRect(173, 187, 42, 42));
    EXPECT_EQ(box(d.CmdArray[yes2]), QRect(173, 249, 42, 42));
    EXPECT_EQ(box(d.CmdArray[no1]), QRect(72, 187, 42, 42));
    // The join is as wide as the fork, below the longer branch.
    EXPECT_EQ(box(d.CmdArray[j]), QRect(71, 311, 144, 15));
    EXPECT_EQ(d.CmdArray[j].Layout, d.CmdArray[f].Layout);
    EXPECT_EQ(box(d.CmdArray[1]), QRect(100, 346, 86, 17));

    // Branch connectors start at the fork's bottom, 137 + 30 = 167; the one into the join starts
    // under yes2, at 249 + 42 = 291.
    const LinkGeometry no = linkGeometry(d, d.CmdArray[f].NextIndex);
    EXPECT_EQ(no.box, QRect(90, 167, 5, 20));
    EXPECT_TRUE(no.cappedTop);
    const LinkGeometry yes = linkGeometry(d, d.CmdArray[f].OutLink);
    EXPECT_EQ(yes.box.left(), 71 + 144 - 42 + 21 - 1 - 2);
    const LinkGeometry intoJoin = linkGeometry(d, d.CmdArray[j].InLink);
    EXPECT_TRUE(intoJoin.pointedEnd);
    EXPECT_EQ(intoJoin.box, QRect(173 + 21 - 1 - 2, 291, 5, 20));
    const LinkGeometry fromJoin = linkGeometry(d, d.CmdArray[j].OutLink);
    // Out of the join the connector is back on the main centre column, 140 + 2 = 142.
    EXPECT_EQ(fromJoin.box, QRect(71 + 42 + 29 - 2, 326, 5, 20));
    EXPECT_EQ(checkGeometry(d), "");
}

// The inner fork makes the outer yes side 144 wide and its yes column offset 72, the inner axis at
// 42 + 30 from the inner fork's left; the outer width becomes 42 + 60 + 144 = 246.
TEST(Layout, NestedForkWidensItsParentAndShrinksBackWhenDeleted) {
    Diagram d = startDiagram();
    const int outer = append(d, -1, brMain, opIfEqual);
    append(d, outer, brYes, opPickUp);
    const int inner = append(d, outer, brYes, opIfEqual);
    ArrangeCommands(d);
    const auto& L = d.CmdArray[outer].Layout;
    EXPECT_EQ(L[3], 144);
    EXPECT_EQ(L[1], 72);
    EXPECT_EQ(L[0], 21);
    EXPECT_EQ(L[2], 42);
    EXPECT_EQ(d.CmdArray[outer].Width, 246);
    // The inner fork hangs on the outer yes column: 71 + 42 + 60 + 72 = 245.
    EXPECT_EQ(d.CmdArray[inner].Left, 245 - 42 - 30);
    EXPECT_EQ(checkGeometry(d), "");

    // Arranging after the delete must bring the outer fork back to a new fork's layout and width.
    DeleteCommand(d, d.FindCommandById(d.CmdArray[inner].UniqueId));
    ArrangeCommands(d);
    EXPECT_EQ(d.CmdArray[outer].Layout, kNewForkLayout);
    EXPECT_EQ(d.CmdArray[outer].Width, 144);
}

TEST(Layout, NoBranchWideningMirrorsTheYesBranch) {
    Diagram d = startDiagram();
    const int outer = append(d, -1, brMain, opIfEqual);
    const int inner = append(d, outer, brNo, opIfEqual);
    append(d, inner, brYes, opIfEqual);
    ArrangeCommands(d);
    // inner: yes side 144 / 72; outer's no side takes inner's width and its yes side + 30.
    EXPECT_EQ(d.CmdArray[inner].Layout, (std::array<int32_t, 4>{21, 72, 42, 144}));
    // The outer no column, 246 - 174 = 72 from its side's left, lies on the inner fork's axis, 42
    // + 30 from the inner fork's left.
    EXPECT_EQ(d.CmdArray[outer].Layout, (std::array<int32_t, 4>{144 + 30, 21, 246, 42}));
    EXPECT_EQ(checkGeometry(d), "");
}

TEST(Layout, SeveralForksInOneBranchAllFit) {
    // A wide fork (deep on its far side) followed by one whose near side is larger: the branch
    // must hold both.
    Diagram d = startDiagram();
    const int top = append(d, -1, brMain, opIfEqual);
    const int outer = append(d, top, brNo, opIfEqual);
    for (int k = 0; k < 4; ++k) {
        append(d, top, brYes, opPickUp);
    }
    const int a = append(d, outer, brYes, opIfEqual);
    append(d, a, brYes, opIfEqual);
    const int b = append(d, outer, brYes, opIfEqual);
    append(d, b, brNo, opIfEqual);
    const int c = append(d, b, brNo, opIfEqual);
    append(d, c, brNo, opIfEqual);
    // No pixel values here: the arranged diagram must pass both checkGeometry and checkDiagram.
    ArrangeCommands(d);
    EXPECT_EQ(checkGeometry(d), "");
    EXPECT_EQ(checkDiagram(d), "");
}

TEST(Layout, DiagramFollowsAMovedBeginBlock) {
    Diagram d = startDiagram();
    append(d, -1, brMain, opPickUp);
    ArrangeCommands(d);
    const TFrameRect before = commandsBounds(d);
    EXPECT_EQ(before.Left, 100);
    EXPECT_EQ(before.Top, 100);
    // Right is left + width, 100 + 86.
    EXPECT_EQ(before.Right, 186);
    MoveAllCommands(d, 30, -20);
    ArrangeCommands(d);
    EXPECT_EQ(box(d.CmdArray[0]), QRect(130, 80, 86, 17));
    // The appended block, index 2 after begin and end, is centred on the moved axis, 130 + 43 -
    // 21, and sits 20 below the begin block.
    EXPECT_EQ(d.CmdArray[2].Left, 130 + 43 - 21);
    EXPECT_EQ(d.CmdArray[2].Top, 80 + 17 + 20);
}

TEST(Layout, SelectionFrameAndDrag) {
    const TFrameRect frame{10, 20, 109, 69};
    auto sides = selectionFrameSides(frame, 10, 20);
    // Right and Bottom count inclusively: the left side is 69 - 20 + 1 = 50 high and the right
    // side stands at 110.
    EXPECT_EQ(sides[0], QRect(10, 20, 1, 50));
    EXPECT_EQ(sides[1], QRect(10, 20, 100, 1));
    EXPECT_EQ(sides[2], QRect(110, 20, 1, 50));
    EXPECT_EQ(sides[3], QRect(10, 70, 100, 1));
    // A rubber band dragged up and left from (110, 70) to (10, 20).
    sides = selectionFrameSides(TFrameRect{110, 70, 10, 20}, 110, 70);
    EXPECT_EQ(sides[1], QRect(10, 20, 101, 1));
    EXPECT_EQ(sides[0], QRect(10, 20, 1, 51));

    // The frame moves by the mouse offset: 10 + 15 - 5 = 20 and 20 + 30 - 10 = 40.
    EXPECT_EQ(dragFramePosition(frame, 15, 30, 5, 10, 0, 0), QPoint(20, 40));
    // Never past the canvas's origin: with the view scrolled by 7, the frame stops at -7.
    EXPECT_EQ(dragFramePosition(frame, 0, 0, 40, 5, 7, 0), QPoint(-7, 15));
    // Here y would be 20 - 40 = -20 and stops at 0 with no vertical scroll.
    EXPECT_EQ(dragFramePosition(frame, 0, 0, 5, 40, 0, 0), QPoint(5, 0));
}

TEST(Layout, HitTesting) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int y = append(d, f, brYes, opPickUp);
    ArrangeCommands(d);
    EXPECT_EQ(blockAt(d, QPoint(100, 100)), 0);
    // The begin block covers x 100 to 185; 186 is past its right edge.
    EXPECT_EQ(blockAt(d, QPoint(185, 116)), 0);
    EXPECT_EQ(blockAt(d, QPoint(186, 116)), -1);
    EXPECT_EQ(blockAt(d, QPoint(d.CmdArray[y].Left + 5, d.CmdArray[y].Top + 5)), y);
    EXPECT_EQ(blockAt(d, QPoint(5, 5)), -1);
    // (142, 125) is inside the begin block's connector, x 140 to 144 and y 117 to 136.
    EXPECT_EQ(linkAt(d, QPoint(142, 125)), d.CmdArray[0].OutLink);
    EXPECT_EQ(linkAt(d, QPoint(150, 125)), -1);
    // Both column offsets count as inside, 21 and 123; 20 and 124 do not.
    EXPECT_TRUE(withinBranchColumns(d.CmdArray[f], 21));
    EXPECT_TRUE(withinBranchColumns(d.CmdArray[f], 144 - 42 + 21));
    EXPECT_FALSE(withinBranchColumns(d.CmdArray[f], 20));
    EXPECT_FALSE(withinBranchColumns(d.CmdArray[f], 144 - 42 + 22));
}

TEST(Layout, JumpConnector) {
    Diagram d;
    d.ClearConstructor(false);
    d.CreateCommand(opBegin);
    const int label = d.CreateCommand(opLabel);
    const int go = d.CreateCommand(opGoto, label);
    EXPECT_EQ(d.CmdArray[go].Params[0].Value, "Label1");
    EXPECT_EQ(d.CmdArray[go].PairIndex, label);
    TCommand& L = d.CmdArray[label];
    TCommand& G = d.CmdArray[go];
    // Positions are written straight into the blocks, without ArrangeCommands, before each
    // gotoGeometry call.
    const auto place = [&](int lx, int ly, int gx, int gy) {
        L.Left = lx;
        L.Top = ly;
        G.Left = gx;
        G.Top = gy;
        return gotoGeometry(d, go);
    };
    // Label above and to the left: vertical part right of the jump.
    GotoGeometry g = place(100, 100, 200, 300);
    ASSERT_TRUE(g.vertVisible && g.horVisible);
    // The vertical part stands at x 200 + 42 and is 300 - 100 long; the horizontal part runs from
    // x 142 to the vertical part's right edge, 257.
    EXPECT_EQ(g.vert, QRect(242, 121, 15, 200));
    EXPECT_EQ(g.hor, QRect(142, 116, 115, 10));
    // Label below and to the right: vertical part left of the jump.
    g = place(300, 400, 200, 100);
    ASSERT_TRUE(g.vertVisible && g.horVisible);
    // The vertical part stands at 200 - 15 and is 400 - 100 long; the horizontal part runs from it
    // to the label's left, 300, its top 6 above the vertical part's bottom.
    EXPECT_EQ(g.vert, QRect(185, 121, 15, 300));
    EXPECT_EQ(g.hor, QRect(185, 121 + 300 - 6, 115, 10));
    // Same column: only the vertical part, a little longer.
    g = place(100, 100, 100, 300);
    EXPECT_TRUE(g.vertVisible);
    EXPECT_FALSE(g.horVisible);
    EXPECT_EQ(g.vert, QRect(142, 118, 15, 203));
    EXPECT_EQ(g.vertTag, 1);
    g = place(100, 300, 100, 100);
    // With the label below, the vertical part starts at 121 rather than 118 and the tag is 0.
    EXPECT_EQ(g.vert, QRect(142, 121, 15, 203));
    EXPECT_EQ(g.vertTag, 0);
    // Side by side: only the horizontal part.
    g = place(300, 100, 100, 100);
    EXPECT_FALSE(g.vertVisible);
    ASSERT_TRUE(g.horVisible);
    // From x 142 to the label's left, 300.
    EXPECT_EQ(g.hor, QRect(142, 116, 158, 10));
    // A jump without a label shows nothing.
    G.PairIndex = -1;
    g = gotoGeometry(d, go);
    EXPECT_FALSE(g.vertVisible || g.horVisible);
    // Index 0 is the begin block, not a label.
    G.PairIndex = 0;
    g = gotoGeometry(d, go);
    EXPECT_FALSE(g.vertVisible || g.horVisible);
}

}  // namespace
}  // namespace flowchart
