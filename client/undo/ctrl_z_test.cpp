// The undo store's histories: cursors, the redo tail a push drops, group numbers, steps in
// both directions and the replace operations that let an entry swap between two states.

#include "undo/ctrl_z.h"

#include <gtest/gtest.h>

namespace undo {
namespace {

// Tests the undo store's two histories through its public calls and read-only history views. It
// covers stepping along the cursor, the redo tail a push drops, group numbering after a reset, the
// group tests before and after steps, the Replace calls writing the entry a step just took, and a
// menu entry of group -1 joining the group before it. The helpers build minimal entries tagged
// with a group and an id or a text.
TSaveItem item(int32_t group, uint32_t id) {
    TSaveItem e;
    e.GroupId = group;
    e.Operation = uoInserted;
    e.CommandId = id;
    return e;
}

TStoreMem mem(int32_t group, const QString& text) {
    TStoreMem e;
    e.GroupId = group;
    e.Operation = 3;
    e.NodeText = text;
    return e;
}

TEST(ConstructorHistory, StepsBackAndForthAlongTheCursorAndAPushDropsTheRedoTail) {
    UndoStore s;
    EXPECT_FALSE(s.UnDoCanCMD());
    EXPECT_FALSE(s.ReDoCanCMD());
    EXPECT_FALSE(s.PrevCMD().has_value());
    EXPECT_FALSE(s.NextCMD().has_value());
    // The constructor counter starts at -1 and is pre-incremented, so after construction the first
    // two numbers are 0 and 1.
    EXPECT_EQ(s.GetNewGroup(), 0);
    EXPECT_EQ(s.GetNewGroup(), 1);

    for (uint32_t id = 1; id <= 3; ++id) {
        s.AddSavedItem(item(static_cast<int32_t>(id), id));
    }
    EXPECT_TRUE(s.IsChangeCMD());
    // Three pushes leave the cursor at 2; the two undo steps take ids 3 and 2 and leave it at 0.
    EXPECT_EQ(s.PrevCMD()->CommandId, 3u);
    EXPECT_EQ(s.PrevCMD()->CommandId, 2u);
    EXPECT_TRUE(s.ReDoCanCMD());
    // The redo step moves the cursor back to 1 and hands out id 2 again.
    EXPECT_EQ(s.NextCMD()->CommandId, 2u);
    EXPECT_EQ(s.cmdHistory().cursor(), 1);

    // A push after an undo drops what was undone for good.
    s.AddSavedItem(item(9, 9));
    // The push at cursor 1 erases index 2 (id 3) and stores 9 there, so the order is 1, 2, 9 and
    // the size stays 3.
    EXPECT_FALSE(s.ReDoCanCMD());
    EXPECT_EQ(s.cmdHistory().size(), 3);
    EXPECT_EQ(s.PrevCMD()->CommandId, 9u);
    EXPECT_EQ(s.PrevCMD()->CommandId, 2u);
    EXPECT_EQ(s.PrevCMD()->CommandId, 1u);
    EXPECT_FALSE(s.UnDoCanCMD());
    EXPECT_FALSE(s.IsChangeCMD());
    EXPECT_FALSE(s.PrevCMD().has_value());

    s.Ctrl_Z_Init();
    EXPECT_EQ(s.cmdHistory().size(), 0);
    EXPECT_EQ(s.GetNewGroup(), 0);
}

TEST(ConstructorHistory, GroupTestsLookAtTheEntryTheNextStepTakes) {
    UndoStore s;
    s.AddSavedItem(item(0, 1));
    s.AddSavedItem(item(1, 2));
    s.AddSavedItem(item(1, 3));
    // The cursor is on id 3 of group 1: undo would take group 1, and there is nothing to redo.
    EXPECT_TRUE(s.PrevIsSameGroupCMD(1));
    EXPECT_FALSE(s.NextIsSameGroupCMD(1));
    s.PrevCMD();
    // After one undo the cursor is on id 2 and id 3 waits for redo, both in group 1.
    EXPECT_TRUE(s.PrevIsSameGroupCMD(1));
    EXPECT_TRUE(s.NextIsSameGroupCMD(1));
    s.PrevCMD();
    // Now the cursor is on id 1, which is in group 0.
    EXPECT_FALSE(s.PrevIsSameGroupCMD(1));
    EXPECT_TRUE(s.PrevIsSameGroupCMD(0));
    s.PrevCMD();
    EXPECT_FALSE(s.PrevIsSameGroupCMD(0));  // nothing left to undo
}

TEST(ConstructorHistory, ReplaceWritesTheEntryTheStepJustTook) {
    UndoStore s;
    TSaveItem move = item(0, 5);
    move.Operation = uoMoved;
    move.PrevCommandId = 1;
    move.Branch = 1;
    s.AddSavedItem(move);
    TSaveItem params = item(1, 6);
    params.Operation = uoParamsChanged;
    params.ParamValues = {"old", "", "", ""};
    s.AddSavedItem(params);

    TSaveItem now;
    now.PrevCommandId = 7;
    now.Branch = 2;
    now.ParamValues = {"new", "x", "", ""};
    now.VarSlots = {3, -1, -1, -1};
    now.PairCommandId = 8;
    now.CommandId = 99;  // not copied

    s.PrevCMD();
    // PrevCMD left the cursor at 0, so next = true writes index 1, the parameter entry.
    s.ReplaceModify(now, true);  // after an undo step the entry lies after the cursor
    EXPECT_EQ(s.cmdHistory().entries()[1].ParamValues[0], "new");
    EXPECT_EQ(s.cmdHistory().entries()[1].VarSlots[0], 3);
    EXPECT_EQ(s.cmdHistory().entries()[1].PairCommandId, 8u);
    // CommandId stays 6: ReplaceModify copies only ParamValues, VarSlots and PairCommandId.
    EXPECT_EQ(s.cmdHistory().entries()[1].CommandId, 6u);
    s.PrevCMD();
    s.ReplaceMove(now, true);
    EXPECT_EQ(s.cmdHistory().entries()[0].PrevCommandId, 7u);
    EXPECT_EQ(s.cmdHistory().entries()[0].Branch, 2);
    // ReplaceMove leaves the move entry's ParamValues as they were.
    EXPECT_EQ(s.cmdHistory().entries()[0].ParamValues[0], "");

    now.PrevCommandId = 4;
    s.NextCMD();
    // NextCMD moved the cursor from -1 to 0, so next = false writes index 0 again.
    s.ReplaceMove(now, false);  // after a redo step it lies at the cursor
    EXPECT_EQ(s.cmdHistory().entries()[0].PrevCommandId, 4u);
    // Past the end nothing happens.
    s.NextCMD();
    // The cursor is at 1, the last index; next = true points at index 2, which does not exist, so
    // nothing is written.
    s.ReplaceModify(now, true);
    EXPECT_EQ(s.cmdHistory().size(), 2);
}

TEST(MenuHistory, GroupMinusOneJoinsThePreviousEntryExceptAsTheFirst) {
    UndoStore s;
    EXPECT_EQ(s.GetNextID(), 0);
    EXPECT_EQ(s.GetNextID(), 1);
    // There is no done entry yet, so the entry keeps -1 and AddChange returns -1.
    EXPECT_EQ(s.AddChange(mem(-1, "first")), -1);
    EXPECT_EQ(s.menuHistory().entries()[0].GroupId, -1);
    EXPECT_EQ(s.AddChange(mem(4, "a")), 0);
    EXPECT_EQ(s.AddChange(mem(-1, "b")), 0);
    EXPECT_EQ(s.AddChange(mem(-1, "c")), 0);
    // Both -1 entries took group 4 from the entry at the cursor when they were pushed.
    EXPECT_EQ(s.menuHistory().entries()[3].GroupId, 4);

    // Undo takes the three entries of group 4 as one step would.
    int taken = 0;
    // Entries at indices 3, 2 and 1 are taken. The loop then stops because the cursor sits on
    // index 0, whose group is -1, not 4.
    for (auto e = s.GetPrevState(); e; e = s.GetPrevState()) {
        ++taken;
        if (!s.PrevIsSameGroup(e->GroupId)) {
            break;
        }
    }
    EXPECT_EQ(taken, 3);
    EXPECT_TRUE(s.UnDoCan());
    EXPECT_TRUE(s.ReDoCan());
    EXPECT_TRUE(s.NextIsSameGroup(4));

    TStoreMem now = mem(77, "renamed");
    now.ParentIndex = 2;
    // The cursor is 0, so next = true writes index 1, and its GroupId 4 survives the replace.
    s.ReplaceModif(now, true);
    EXPECT_EQ(s.menuHistory().entries()[1].NodeText, "renamed");
    EXPECT_EQ(s.menuHistory().entries()[1].ParentIndex, 2);
    EXPECT_EQ(s.menuHistory().entries()[1].GroupId, 4);

    // Redo takes index 1, which now holds the replaced text.
    EXPECT_EQ(s.GetNextState()->NodeText, "renamed");
    s.InitCtrl_Z();
    EXPECT_FALSE(s.IsChange());
    EXPECT_FALSE(s.ReDoCan());
    // InitCtrl_Z also resets MenuGroup, so numbering restarts at 0.
    EXPECT_EQ(s.GetNextID(), 0);
}

}  // namespace
}  // namespace undo
