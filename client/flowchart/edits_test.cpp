/*
 * Google Test cases for the structural edits and for Selection. Each case starts from
 * startDiagram, which holds only the begin and end blocks, and builds on it with append. Most
 * cases end by requiring checkDiagram to return an empty string after the edit. reordered rebuilds
 * a diagram in a different array order through its stored form, so deletion can be checked where a
 * fork's contents come before the fork.
 */
#include "flowchart/edits.h"

#include <gtest/gtest.h>

#include "flowchart/selection.h"
#include "flowchart/test_support.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

TEST(Edits, OnlyPaletteTypesAndLabelledJumpsAreInserted) {
    Diagram d = startDiagram();
    // Each of these codes is refused, and the block count stays at 2, as asserted below.
    for (int32_t op : {0, 1, 16, 5, 99}) {
        EXPECT_FALSE(insertOnLink(d, 0, op).changed()) << op;
    }
    // A jump with no label, or with a block that is not a label, is refused, and so is a connector
    // index out of range.
    EXPECT_FALSE(insertOnLink(d, 0, opGoto).changed());
    EXPECT_FALSE(insertOnLink(d, 0, opGoto, 0).changed());  // not a label
    EXPECT_FALSE(insertOnLink(d, 7, opPickUp).changed());
    EXPECT_EQ(d.blockCount(), 2);
    const int label = append(d, -1, brMain, opLabel);
    const int go = append(d, -1, brMain, opGoto, label);
    // The jump stores its label's block index in PairIndex and the label's name as its first
    // parameter.
    EXPECT_EQ(d.CmdArray[go].PairIndex, label);
    EXPECT_EQ(d.CmdArray[go].Params[0].Value, "Label1");
    EXPECT_EQ(checkDiagram(d), "");
}

TEST(Edits, DeletingTheLastBlockOfABranchLeadsItBackToTheJoin) {
    // Each side is run separately because the join records the yes entry in InLink and the no
    // entry in InLink2, while the fork holds its no connector in NextIndex.
    for (const TBranch branch : {brYes, brNo}) {
        Diagram d = startDiagram();
        const int f = append(d, -1, brMain, opIfEqual);
        const int b = append(d, f, branch, opPickUp);
        const uint32_t forkId = d.CmdArray[f].UniqueId;
        const EditResult r = DeleteCommand(d, b);
        ASSERT_EQ(r.removed.size(), 1u);
        // Indices can shift after a deletion, so the fork is found again by identity.
        const int f2 = d.FindCommandById(forkId);
        const TCommand& fork = d.CmdArray[f2];
        const TCommand& join = d.CmdArray[fork.PairIndex];
        EXPECT_EQ(branch == brYes ? fork.YesIndex : fork.NoIndex, fork.PairIndex);
        EXPECT_EQ(branch == brYes ? join.InLink : join.InLink2,
                  branch == brYes ? fork.OutLink : fork.NextIndex);
        EXPECT_EQ(checkDiagram(d), "");
    }
}

TEST(Edits, DeleteQuestions) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int label = append(d, -1, brMain, opLabel);
    const int plain = append(d, -1, brMain, opPickUp);
    const QString notEmpty = "Команда \"ЕСЛИ РАВНО\" не пустая. Удалить все равно?";
    // An empty fork and a plain block both go without a question.
    EXPECT_EQ(deleteQuestion(d, f), "");
    EXPECT_EQ(deleteQuestion(d, plain), "");
    EXPECT_EQ(deleteQuestion(d, label),
              "Метка может быть связана с командой\rперехода, поэтому рекомендую удалить\r"
              "вначале переход. Удалить метку все равно?");
    // A single block in one branch makes the fork non-empty, and asking on its join gives the same
    // question.
    append(d, f, brNo, opHangUp);
    EXPECT_EQ(deleteQuestion(d, f), notEmpty);
    EXPECT_EQ(deleteQuestion(d, d.CmdArray[f].PairIndex), notEmpty);
}

TEST(Edits, BeginAndEndStay) {
    Diagram d = startDiagram();
    // Indices 0 and 1 are the begin and end blocks.
    EXPECT_FALSE(DeleteCommand(d, 0).changed());
    EXPECT_FALSE(DeleteCommand(d, 1).changed());
    EXPECT_EQ(d.blockCount(), 2);
}

TEST(Edits, DeletingAForkTakesItsContentsAndFreesTheirNames) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    append(d, f, brYes, opCreateVar);
    const int inner = append(d, f, brNo, opIfEqual);
    append(d, inner, brYes, opInputCount);
    append(d, inner, brNo, opLabel);
    append(d, -1, brMain, opGetANI);
    ASSERT_EQ(d.VarNames, QStringList({"Var1", "Var2", "Var3"}));
    std::vector<int> told;
    // Deleting the join stands for deleting its fork.
    const EditResult r =
        DeleteCommand(d, d.CmdArray[f].PairIndex, [&](int index) { told.push_back(index); });
    // The hook fires once, with the fork's index, even though the join was passed and six more
    // blocks go with it.
    EXPECT_EQ(told, std::vector<int>{f});
    // The seven are the fork, its join, CreateVar, the inner fork and its join, InputCount and the
    // label.
    EXPECT_EQ(r.removed.size(), 7u);
    EXPECT_EQ(d.blockCount(), 3);
    EXPECT_EQ(d.linkCount(), 2);
    // Freed names become empty strings, so the names still in use keep their positions.
    EXPECT_EQ(d.VarNames, QStringList({"", "", "Var3"}));
    EXPECT_EQ(d.LabelNames, QStringList({""}));
    EXPECT_EQ(checkDiagram(d), "");
}

TEST(Edits, JumpToADeletedLabelPointsNowhere) {
    Diagram d = startDiagram();
    append(d, -1, brMain, opPickUp);
    const int label = append(d, -1, brMain, opLabel);
    append(d, -1, brMain, opHangUp);
    const int go = append(d, -1, brMain, opGoto, label);
    const uint32_t goId = d.CmdArray[go].UniqueId;
    DeleteCommand(d, label);
    EXPECT_EQ(d.CmdArray[d.FindCommandById(goId)].PairIndex, -1);
    EXPECT_EQ(checkDiagram(d), "");
    EXPECT_EQ(checkJumps(d), "");
}

// Reorders the blocks of a diagram by `order` (new position -> old index), remapping every
// stored index, and loads the result.
Diagram reordered(const Diagram& d, const std::vector<int>& order) {
    // `where` inverts `order`, mapping each old index to its new position.
    std::vector<int> where(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        where[order[k]] = static_cast<int>(k);
    }
    const auto map = [&](int32_t v) { return v < 0 ? v : where[v]; };
    std::vector<TStoredCommand> cmds;
    for (int old : order) {
        TStoredCommand s = d.toStored(old);
        s.PairIndex = map(s.PairIndex);
        s.YesIndex = map(s.YesIndex);
        s.NoIndex = map(s.NoIndex);
        // A fork's NextIndex is a connector index, and connector order does not change, so it is
        // left as it is. The same holds for the links' BranchLink.
        if (s.Opcode != opIfEqual) {
            s.NextIndex = map(s.NextIndex);
        }
        cmds.push_back(s);
    }
    std::vector<TStoredLink> links = d.storedLinks();
    for (TStoredLink& l : links) {
        l.FromIndex = map(l.FromIndex);
        l.ToIndex = map(l.ToIndex);
    }
    Diagram out;
    // loadStored reports problems as a string; an empty string means the reordered arrays loaded.
    EXPECT_EQ(out.loadStored(cmds, links), "");
    return out;
}

TEST(Edits, DeletingTheSelectionTakesExactlyTheSelectedBlocks) {
    Diagram built = startDiagram();
    const int f = append(built, -1, brMain, opIfEqual);           // 2, join 3
    const int inFork = append(built, f, brYes, opPickUp);         // 4
    const int after = append(built, -1, brMain, opHangUp);        // 5
    const int kept = append(built, -1, brMain, opDial);           // 6
    const int alsoSelected = append(built, -1, brMain, opPause);  // 7
    ASSERT_EQ(std::vector<int>({f, inFork, after, kept, alsoSelected}),
              std::vector<int>({2, 4, 5, 6, 7}));
    // The fork's content comes first in the array, before the fork itself.
    Diagram d = reordered(built, {0, 4, 1, 2, 3, 5, 6, 7});
    ASSERT_EQ(checkDiagram(d), "");
    Selection sel(d);
    sel.SelectCommand(3, false, false);  // the fork
    sel.SelectCommand(5, false, true);   // the block after its join
    sel.SelectCommand(7, false, true);
    EXPECT_EQ(sel.SelectedCount, 3);
    const EditResult r = DeleteSelectedCommands(d);
    // Deleting the fork removes its content at index 1, below the fork itself. That block must not
    // be looked up again by a stale index.
    EXPECT_EQ(r.removed.size(), 5u);  // fork, join, its content, two selected blocks
    ASSERT_EQ(d.blockCount(), 3);
    for (const TCommand& c : d.CmdArray) {
        EXPECT_FALSE(c.Selected);
    }
    // What remains is begin, end and the unselected Dial block.
    EXPECT_EQ(d.CmdArray[2].Opcode, opDial);
    EXPECT_EQ(checkDiagram(d), "");
}

TEST(Selection, JoinSelectsItsForkWithEverythingInside) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int a = append(d, f, brYes, opPickUp);
    const int inner = append(d, f, brNo, opIfEqual);
    const int b = append(d, inner, brNo, opHangUp);
    Selection sel(d);
    sel.MarkCommandSelected(b);
    EXPECT_EQ(sel.SelectedCount, 1);
    // b was selected on its own; selecting the outer join selects the fork, and b becomes part of
    // that selection instead of a member of its own, so the count stays 1.
    sel.SelectCommand(d.CmdArray[f].PairIndex, false, true);
    EXPECT_TRUE(d.CmdArray[f].Selected);
    EXPECT_EQ(sel.SelectedCount, 1);
    for (int k : {a, inner, b, d.CmdArray[inner].PairIndex, d.CmdArray[f].PairIndex}) {
        EXPECT_TRUE(d.CmdArray[k].InSelection) << k;
        EXPECT_FALSE(d.CmdArray[k].Selected) << k;
    }
    EXPECT_FALSE(sel.takeChanged().empty());

    // Ctrl-click on the selected fork clears it and what it holds.
    sel.SelectCommand(f, false, true);
    EXPECT_EQ(sel.SelectedCount, 0);
    for (const TCommand& c : d.CmdArray) {
        EXPECT_FALSE(c.Selected || c.InSelection);
    }
    // Begin and end are never selected.
    sel.MarkCommandSelected(0);
    sel.MarkCommandSelected(1);
    EXPECT_EQ(sel.SelectedCount, 0);
}

TEST(Selection, RubberBandTakesBlocksWhoseCornerIsInside) {
    Diagram d = startDiagram();
    const int a = append(d, -1, brMain, opPickUp);
    const int f = append(d, -1, brMain, opIfEqual);
    const int inFork = append(d, f, brNo, opDial);
    const int b = append(d, -1, brMain, opHangUp);
    ArrangeCommands(d);
    Selection sel(d);
    // Dragged upward and leftward from the fork's content to above block a.
    const TCommand& content = d.CmdArray[inFork];
    // The drag runs backward on both axes. The fork counts as selected and its content is marked
    // InSelection, while b, below the frame, stays out.
    sel.SelectInFrame(content.Left + 500, content.Top, 0, d.CmdArray[a].Top);
    EXPECT_TRUE(d.CmdArray[a].Selected);
    EXPECT_TRUE(d.CmdArray[f].Selected);
    EXPECT_TRUE(d.CmdArray[inFork].InSelection);
    EXPECT_FALSE(d.CmdArray[b].Selected);
    EXPECT_EQ(sel.SelectedCount, 2);
}

TEST(Selection, PlainClickReplacesCtrlClickAdds) {
    Diagram d = startDiagram();
    const int a = append(d, -1, brMain, opPickUp);
    const int b = append(d, -1, brMain, opHangUp);
    Selection sel(d);
    sel.SelectCommand(a, false, false);
    sel.SelectCommand(b, false, true);
    EXPECT_EQ(sel.SelectedCount, 2);
    // A plain click on a drops b and makes a the current block.
    sel.SelectCommand(a, false, false);
    EXPECT_EQ(sel.SelectedCount, 1);
    EXPECT_FALSE(d.CmdArray[b].Selected);
    EXPECT_EQ(sel.CurrentCommand, a);
}

TEST(Selection, ShiftClickSelectsTheRunBetween) {
    Diagram d = startDiagram();
    const int a = append(d, -1, brMain, opPickUp);
    const int f = append(d, -1, brMain, opIfEqual);
    const int inFork = append(d, f, brYes, opDial);
    const int c = append(d, -1, brMain, opHangUp);
    ArrangeCommands(d);
    Selection sel(d);
    // Forward to the end block: everything on the way, the fork whole.
    sel.SelectCommand(a, false, false);
    // A Shift-click on the end block selects up to it, but not the end block itself.
    sel.SelectCommand(1, true, false);
    EXPECT_TRUE(d.CmdArray[a].Selected);
    EXPECT_TRUE(d.CmdArray[f].Selected);
    EXPECT_TRUE(d.CmdArray[inFork].InSelection);
    EXPECT_TRUE(d.CmdArray[c].Selected);
    EXPECT_FALSE(d.CmdArray[1].Selected);
    EXPECT_EQ(sel.SelectedCount, 3);

    // Backward from the last block to the first one.
    sel.DeselectAllCommands();
    sel.SelectCommand(c, false, false);
    sel.SelectCommand(a, true, false);
    EXPECT_TRUE(d.CmdArray[a].Selected);
    EXPECT_TRUE(d.CmdArray[f].Selected);
    EXPECT_FALSE(d.CmdArray[0].Selected);

    // From a fork forward: the run starts after its join.
    sel.DeselectAllCommands();
    sel.SelectCommand(f, false, false);
    sel.SelectCommand(c, true, false);
    EXPECT_TRUE(d.CmdArray[f].Selected);
    EXPECT_TRUE(d.CmdArray[c].Selected);
    // A run that starts at a fork does not reach back to the block before it.
    EXPECT_FALSE(d.CmdArray[a].Selected);
    EXPECT_EQ(sel.SelectedCount, 2);
}

}  // namespace
}  // namespace flowchart
