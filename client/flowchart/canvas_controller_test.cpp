/*
 * Tests CanvasController against a RecordingHost that logs every host call it overrides, on a
 * diagram that starts with two blocks, begin at 0 and end at 1. A ManualClock installed for each
 * test decides whether a press counts as held: clock.advance pushes the time between press and
 * move or release past kHoldMs or keeps it under. Each test drives the controller only through
 * palette, mouse and menu calls, then checks the edit mode, the diagram and what the host was
 * asked to show or record.
 */
#include "flowchart/canvas_controller.h"

#include <gtest/gtest.h>

#include "flowchart/test_support.h"
#include "time/clock.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

// Keeps each host call in order so tests can compare the whole sequence; askYesNo replies with
// `answer`, and newUndoGroup numbers groups 1, 2, 3 by counting calls.
struct RecordingHost : CanvasHost {
    QStringList messages;
    QStringList questions;
    bool answer = false;
    std::vector<std::pair<int, UndoAction>> undo;
    int groups = 0;
    int clipboardClears = 0;
    // Starts at -2 so a test can tell "never shown" from an explicit -1, which means no block is
    // shown.
    int current = -2;
    QString status;
    int popupBlock = -1;

    void showMessage(const QString& text, int type) override {
        // Stored as "type:text", so an error box reads as "16:" followed by its text.
        messages << QStringLiteral("%1:%2").arg(type).arg(text);
    }
    bool askYesNo(const QString& q) override {
        questions << q;
        return answer;
    }
    int newUndoGroup() override { return ++groups; }
    // The group argument is dropped; only index and action are compared.
    void storeUndo(int index, UndoAction action, int) override { undo.emplace_back(index, action); }
    void clearClipboard() override { ++clipboardClears; }
    void showCommandProps(int index) override { current = index; }
    void setStatusText(const QString& text) override { status = text; }
    void showPopup(int block, QPoint) override { popupBlock = block; }
};

class CanvasControllerTest : public ::testing::Test {
protected:
    // Installing the manual clock lets clock.advance decide whether a press has been held for
    // kHoldMs; TearDown removes it so no later test reads a clock that is gone.
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }

    ManualClock clock;
    // Declared before canvas because the controller keeps references to both the diagram and the
    // host, which must already exist when it is built.
    Diagram d = startDiagram();
    RecordingHost host;
    CanvasController canvas{d, host};
};

TEST_F(CanvasControllerTest, PaletteArmsAndCancelsTools) {
    canvas.paletteClick(opPickUp);
    EXPECT_EQ(canvas.editMode(), TEditMode::DropPending);
    EXPECT_EQ(canvas.pendingType(), opPickUp);
    EXPECT_EQ(canvas.pressedButton(), opPickUp);
    EXPECT_EQ(canvas.canvasCursor(), CanvasCursor::Drag);
    EXPECT_EQ(canvas.linkCursor(), CanvasCursor::HandPoint);
    canvas.paletteClick(opPickUp);  // the same button again cancels
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);
    EXPECT_EQ(canvas.pendingType(), -1);
    EXPECT_EQ(canvas.pressedButton(), 0);

    canvas.paletteClick(opGoto);
    EXPECT_EQ(canvas.editMode(), TEditMode::PickLabel);
    EXPECT_EQ(host.status, "Подсказка: выберите метку");
    EXPECT_EQ(canvas.canvasCursor(), CanvasCursor::PickLabel);
    EXPECT_EQ(canvas.linkCursor(), CanvasCursor::No);
    EXPECT_EQ(canvas.blockCursor(0), CanvasCursor::No);
    canvas.paletteClick(-1);
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);

    canvas.paletteClick(-2);
    EXPECT_EQ(canvas.editMode(), TEditMode::DeleteTool);
    EXPECT_EQ(canvas.pressedButton(), -2);
    EXPECT_EQ(canvas.canvasCursor(), CanvasCursor::NoDrop);
    EXPECT_EQ(canvas.blockCursor(0), CanvasCursor::No);
    canvas.paletteClick(-2);
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);

    canvas.paletteClick(opPause);
    // A right press on the canvas drops the type that was waiting to be dropped.
    canvas.canvasMouseDown(MouseButton::Right, QPoint(5, 5));
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);
    EXPECT_EQ(canvas.pendingType(), -1);
}

TEST_F(CanvasControllerTest, DropOnAConnectorInsertsOnceAndRecordsIt) {
    canvas.linkMouseDown(0);  // nothing pending
    EXPECT_EQ(d.blockCount(), 2);
    canvas.paletteClick(opIfEqual);
    // A fork type inserts two blocks, the fork and its join, so the count goes from 2 to 4, but
    // only the fork (index 2) is recorded, once, as inserted.
    canvas.linkMouseDown(0);
    ASSERT_EQ(d.blockCount(), 4);
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].first, 2);
    EXPECT_EQ(host.undo[0].second, UndoAction::Inserted);
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);
    EXPECT_EQ(canvas.pendingType(), -1);
    // The palette type does not stay armed.
    canvas.linkMouseDown(0);
    EXPECT_EQ(d.blockCount(), 4);
    EXPECT_EQ(checkDiagram(d), "");
}

TEST_F(CanvasControllerTest, JumpNeedsALabelPickedFirst) {
    canvas.paletteClick(opLabel);
    canvas.linkMouseDown(0);
    // The label just dropped on link 0 is the first block after begin and end, so its index is 2.
    const int label = 2;
    canvas.paletteClick(opGoto);
    // Clicking a block that is not a label shows an error and leaves the tool waiting for a label.
    canvas.blockMouseDown(0, MouseButton::Left, false, false, QPoint(1, 1));
    EXPECT_EQ(host.messages, QStringList({"16:Выберите метку!"}));
    EXPECT_EQ(canvas.editMode(), TEditMode::PickLabel);
    canvas.blockMouseDown(label, MouseButton::Left, false, false, QPoint(1, 1));
    EXPECT_EQ(canvas.editMode(), TEditMode::DropPending);
    EXPECT_EQ(canvas.chosenLabel(), label);
    // The jump is appended last and paired with the picked label; picking is cleared once it
    // lands.
    canvas.linkMouseDown(d.CmdArray[label].OutLink);
    const int go = d.blockCount() - 1;
    EXPECT_EQ(d.CmdArray[go].Opcode, opGoto);
    EXPECT_EQ(d.CmdArray[go].PairIndex, label);
    EXPECT_EQ(canvas.chosenLabel(), -1);
}

TEST_F(CanvasControllerTest, DeleteToolAsksForForksAndDisarmsAfterOneUse) {
    canvas.paletteClick(opIfEqual);
    canvas.linkMouseDown(0);
    canvas.paletteClick(opPickUp);
    // The fork is at 2 and its join at 3, so this block lands at 4 inside the yes branch, which
    // makes the fork non-empty and forces the question below.
    canvas.linkMouseDown(d.CmdArray[2].OutLink);  // into the yes branch
    const int blocks = d.blockCount();

    canvas.paletteClick(-2);
    host.answer = false;
    canvas.blockMouseDown(3, MouseButton::Left, false, false, {});  // the join
    EXPECT_EQ(host.questions,
              QStringList({"Команда \"ЕСЛИ РАВНО\" не пустая. Удалить все равно?"}));
    EXPECT_EQ(d.blockCount(), blocks);
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);
    // Declining still leaves the clipboard cleared once and the tool disarmed.
    EXPECT_EQ(host.clipboardClears, 1);

    canvas.paletteClick(-2);
    host.answer = true;
    host.undo.clear();
    canvas.blockMouseDown(3, MouseButton::Left, false, false, {});
    // Confirming removes the fork, its join and the branch contents, back to the starting two
    // blocks.
    EXPECT_EQ(d.blockCount(), 2);
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0], std::make_pair(2, UndoAction::Deleted));  // the fork, not the join

    // Begin and end: nothing removed, nothing recorded.
    canvas.paletteClick(-2);
    host.undo.clear();
    canvas.blockMouseDown(0, MouseButton::Left, false, false, {});
    EXPECT_EQ(d.blockCount(), 2);
    EXPECT_TRUE(host.undo.empty());
    EXPECT_EQ(host.current, -1);
}

TEST_F(CanvasControllerTest, QuickCanvasClickClearsTheSelectionALongRubberBandKeepsIt) {
    // Each drop on the end block's incoming link lands just before end, so the blocks run begin,
    // pick-up (2), hang-up (3), end; arranging gives them positions the rubber band can enclose.
    for (int op : {opPickUp, opHangUp}) {
        canvas.paletteClick(op);
        canvas.linkMouseDown(d.CmdArray[1].InLink);
    }
    ArrangeCommands(d);
    canvas.blockMouseDown(2, MouseButton::Left, false, false, {});
    canvas.blockMouseUp(2, MouseButton::Left);
    EXPECT_EQ(canvas.selection().SelectedCount, 1);
    EXPECT_EQ(host.current, 2);

    // A rubber band around both blocks, held for half a second.
    canvas.canvasMouseDown(MouseButton::Left, QPoint(0, 0));
    EXPECT_EQ(canvas.editMode(), TEditMode::RubberBand);
    EXPECT_TRUE(canvas.frameVisible());
    // 500 ms is past kHoldMs (300), so the following click does not count as a quick click and the
    // band's selection of both blocks stays.
    clock.advance(500);
    canvas.canvasMouseMove(QPoint(1000, 1000));
    canvas.canvasMouseUp();
    canvas.canvasClick();
    EXPECT_FALSE(canvas.frameVisible());
    EXPECT_EQ(canvas.selection().SelectedCount, 2);
    EXPECT_TRUE(canvas.popupItemsEnabled());
    EXPECT_EQ(host.current, -1);

    // A quick click on the empty canvas.
    canvas.canvasMouseDown(MouseButton::Left, QPoint(0, 0));
    // 100 ms is within kHoldMs, so the click clears the selection.
    clock.advance(100);
    canvas.canvasMouseUp();
    canvas.canvasClick();
    EXPECT_EQ(canvas.selection().SelectedCount, 0);
    EXPECT_FALSE(canvas.popupItemsEnabled());
}

TEST_F(CanvasControllerTest, HoldingABlockAndMovingDragsTheDiagram) {
    canvas.paletteClick(opPickUp);
    canvas.linkMouseDown(0);
    ArrangeCommands(d);
    // Moving right after the press does not drag.
    canvas.blockMouseDown(2, MouseButton::Left, false, false, QPoint(10, 10));
    clock.advance(100);
    // Only 100 ms after the press, under kHoldMs, so moving does nothing.
    canvas.blockMouseMove(2, QPoint(20, 20));
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);
    // The press has now been held 350 ms in all, past kHoldMs, so this move starts the diagram
    // drag.
    clock.advance(250);
    canvas.blockMouseMove(2, QPoint(20, 20));
    ASSERT_EQ(canvas.editMode(), TEditMode::DragDiagram);
    EXPECT_TRUE(canvas.frameVisible());
    EXPECT_EQ(canvas.frameRect().Left, 100);
    EXPECT_EQ(canvas.frameRect().Top, 100);
    canvas.blockMouseMove(2, QPoint(40, 15));  // 30 right, 5 down from the press
    EXPECT_EQ(canvas.framePosition(), QPoint(130, 105));
    canvas.blockMouseUp(2, MouseButton::Left);
    EXPECT_EQ(canvas.editMode(), TEditMode::Idle);
    EXPECT_FALSE(canvas.frameVisible());
    EXPECT_EQ(d.CmdArray[0].Left, 130);
    EXPECT_EQ(d.CmdArray[0].Top, 105);
    EXPECT_EQ(d.CmdArray[2].Top, 105 + 17 + 20);
}

TEST_F(CanvasControllerTest, HoverAndHints) {
    canvas.paletteClick(opIfEqual);
    canvas.linkMouseDown(0);
    ArrangeCommands(d);
    // Outside a fork's branch columns there is no hint and no hover.
    EXPECT_EQ(canvas.blockMouseMove(2, QPoint(5, 5)), "");
    EXPECT_EQ(canvas.hoverCommand(), -1);
    EXPECT_EQ(canvas.blockMouseMove(2, QPoint(72, 5)),
              "Условие \"ЕСЛИ РАВНО\"\rПеременная: \rСравниваемое значение: ");
    EXPECT_EQ(canvas.hoverCommand(), 2);
    // Moving onto a connector clears the hovered block.
    canvas.linkMouseMove(0);
    EXPECT_EQ(canvas.hoverCommand(), -1);
    // No hover while a type waits to be dropped.
    canvas.paletteClick(opPause);
    canvas.blockMouseMove(0, QPoint(5, 5));
    EXPECT_EQ(canvas.hoverCommand(), -1);
}

TEST_F(CanvasControllerTest, DeletingTheSelectionRecordsEachChosenBlockInOneGroup) {
    for (int op : {opPickUp, opHangUp, opDial}) {
        canvas.paletteClick(op);
        // Every drop lands just before end, giving pick-up at 2, hang-up at 3 and dial at 4.
        canvas.linkMouseDown(d.CmdArray[1].InLink);
    }
    host.undo.clear();
    canvas.blockMouseDown(2, MouseButton::Left, false, false, {});
    // Ctrl adds block 4 to the selection that the plain click on 2 started.
    canvas.blockMouseDown(4, MouseButton::Left, false, true, {});
    const int groupsBefore = host.groups;
    canvas.deleteSelected();
    // One deletion of several blocks opens exactly one new undo group.
    EXPECT_EQ(host.groups, groupsBefore + 1);
    ASSERT_EQ(host.undo.size(), 2u);
    EXPECT_EQ(host.undo[0].first, 2);
    EXPECT_EQ(host.undo[1].first, 3);  // block 4 after block 2 went
    EXPECT_EQ(d.blockCount(), 3);
    // With the old blocks 2 and 4 gone, hang-up has moved down to index 2.
    EXPECT_EQ(d.CmdArray[2].Opcode, opHangUp);
    EXPECT_FALSE(canvas.popupItemsEnabled());
    EXPECT_EQ(host.current, -1);

    // A right click selects the block and opens the pop-up.
    canvas.blockMouseDown(2, MouseButton::Right, false, false, {});
    EXPECT_EQ(host.popupBlock, 2);
    EXPECT_TRUE(canvas.popupItemsEnabled());
}

TEST_F(CanvasControllerTest, AJoinShowsItsForkAndTheBeginAndEndBlocksShowNothing) {
    canvas.paletteClick(opIfEqual);
    canvas.linkMouseDown(0);
    ArrangeCommands(d);
    const int fork = 2;
    const int join = 3;
    // Clicking a join selects and shows its fork and marks that the join was the block clicked.
    canvas.blockMouseDown(join, MouseButton::Left, false, false, {});
    EXPECT_EQ(host.current, fork);
    EXPECT_EQ(canvas.selection().CurrentCommand, fork);
    EXPECT_TRUE(canvas.selection().JoinPicked);
    EXPECT_TRUE(d.CmdArray[fork].Selected);
    canvas.blockMouseDown(fork, MouseButton::Left, false, false, {});
    EXPECT_FALSE(canvas.selection().JoinPicked);

    canvas.blockMouseDown(0, MouseButton::Left, false, false, {});
    EXPECT_EQ(host.current, -1);
    EXPECT_EQ(canvas.selection().CurrentCommand, -1);
    // With no block current a Shift-click has nothing to run from.
    canvas.blockMouseDown(1, MouseButton::Left, true, false, {});
    EXPECT_EQ(canvas.selection().SelectedCount, 0);

    // focusCommand on a join shows its fork as well, the same as a click does.
    canvas.focusCommand(join);
    EXPECT_EQ(host.current, fork);
}

}  // namespace
}  // namespace flowchart
