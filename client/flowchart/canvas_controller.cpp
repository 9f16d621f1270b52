/*
 * Turns palette clicks and mouse events on blocks, links and the empty canvas into diagram edits.
 * It does this through an edit-mode state machine: idle, drop pending, pick label, delete tool,
 * rubber band, and drag diagram. Along with the mode it tracks the pending palette type, the
 * chosen label, the hovered block, and the time and place of a left press. The hold time of that
 * press tells a click from a drag. Selection changes are collected by `selection_` and fetched
 * with `takeChanged` so that exactly those blocks are repainted. The UI is reached only through
 * `CanvasHost`, whose default methods do nothing.
 */
#include "flowchart/canvas_controller.h"

#include "flowchart/edits.h"
#include "program/opcode.h"
#include "time/clock.h"

namespace flowchart {

void CanvasHost::showMessage(const QString&, int) {}
// By default nothing is confirmed, so a host that does not override this never deletes a block
// that needs a question.
bool CanvasHost::askYesNo(const QString&) {
    return false;
}
int CanvasHost::newUndoGroup() {
    return 0;
}
void CanvasHost::storeUndo(int, UndoAction, int) {}
void CanvasHost::clearClipboard() {}
void CanvasHost::showCommandProps(int) {}
void CanvasHost::repaintBlock(int) {}
void CanvasHost::diagramArranged() {}
void CanvasHost::showPopup(int, QPoint) {}
void CanvasHost::setStatusText(const QString&) {}

// `selection_` works on the same diagram the controller edits.
CanvasController::CanvasController(Diagram& diagram, CanvasHost& host,
                                   DateFormatTextFn dateFormatText)
    : d_(diagram), host_(host), dateFormatText_(std::move(dateFormatText)), selection_(diagram) {}

// Gives 0 when no press is recorded, so a caller with no press never sees a hold.
int64_t CanvasController::sinceDown() const {
    return downAt_ ? appClock().elapsedMs() - *downAt_ : 0;
}

void CanvasController::arrange() {
    ArrangeCommands(d_);
    host_.diagramArranged();
}

void CanvasController::repaintWithPair(int block) {
    if (!d_.validBlock(block)) {
        return;
    }
    host_.repaintBlock(block);
    const TCommand& c = d_.CmdArray[block];
    // Forks, joins and gotos also repaint their pair block, if that index is valid.
    if ((c.isFork() || c.isJoin() || c.Opcode == opGoto) && d_.validBlock(c.PairIndex)) {
        host_.repaintBlock(c.PairIndex);
    }
}

void CanvasController::setHover(int block) {
    if (block == hover_) {
        return;
    }
    // Both the new and the old block are repainted, so the old one loses its highlight. An index
    // of -1 on either side is skipped by `repaintWithPair`.
    const int old = hover_;
    hover_ = block;
    repaintWithPair(block);
    repaintWithPair(old);
}

void CanvasController::cancelTools() {
    pendingType_ = -1;
    mode_ = TEditMode::Idle;
    pressed_ = 0;
    setHover(-1);
    chosenLabel_ = -1;
}

// Unlike `cancelTools`, this sets hover without a repaint. It also clears the selection fields
// directly and drops the pending changed list.
void CanvasController::reset() {
    pendingType_ = -1;
    mode_ = TEditMode::Idle;
    pressed_ = 0;
    hover_ = -1;
    chosenLabel_ = -1;
    downAt_.reset();
    downOnBlock_ = false;
    frameVisible_ = false;
    selection_.SelectedCount = 0;
    selection_.CurrentCommand = -1;
    selection_.JoinPicked = false;
    selection_.takeChanged();
    host_.showCommandProps(-1);
}

void CanvasController::paletteClick(int tag) {
    if (tag == -1) {
        cancelTools();
        return;
    }
    // The previous pending type is kept so that a second click on the same type button can cancel
    // it below.
    const int wasPending = pendingType_;
    pressed_ = 0;
    // The delete tool toggles: a second click returns to idle with no button pressed.
    if (tag == -2) {
        pendingType_ = -1;
        setHover(-1);
        chosenLabel_ = -1;
        if (mode_ == TEditMode::DeleteTool) {
            mode_ = TEditMode::Idle;
        } else {
            mode_ = TEditMode::DeleteTool;
            pressed_ = -2;
        }
        return;
    }
    if (wasPending == tag) {
        cancelTools();
        return;
    }
    pendingType_ = tag;
    pressed_ = tag;
    // A goto first needs a label, picked on the canvas, before it can be dropped on a link.
    if (tag == opGoto) {
        mode_ = TEditMode::PickLabel;
        host_.setStatusText(QStringLiteral("Подсказка: выберите метку"));
    } else {
        mode_ = TEditMode::DropPending;
    }
}

void CanvasController::blockMouseDown(int block, MouseButton button, bool shift, bool ctrl,
                                      QPoint at) {
    if (!d_.validBlock(block)) {
        return;
    }
    const TCommand& c = d_.CmdArray[block];
    // Begin and end get no popup. An unselected block is selected first, so the popup acts on the
    // block under the mouse.
    if (button == MouseButton::Right) {
        if (c.Opcode == opBegin || c.Opcode == opEnd) {
            return;
        }
        if (!c.Selected) {
            selection_.SelectCommand(block, shift, ctrl);
            host_.showCommandProps(selection_.CurrentCommand);
            for (int k : selection_.takeChanged()) {
                host_.repaintBlock(k);
            }
        }
        host_.showPopup(block, at);
        return;
    }
    switch (mode_) {
        case TEditMode::Idle:
            selection_.SelectCommand(block, shift, ctrl);
            host_.showCommandProps(selection_.CurrentCommand);
            for (int k : selection_.takeChanged()) {
                host_.repaintBlock(k);
            }
            // The press time and position let `blockMouseMove` start a diagram drag after a hold.
            downAt_ = appClock().elapsedMs();
            downOnBlock_ = true;
            down_ = at;
            break;
        case TEditMode::DeleteTool:
            deleteCommandAsk(block);
            break;
        case TEditMode::PickLabel:
            // Only a label block is accepted. The pending goto then waits for a link in drop mode.
            if (c.Opcode == opLabel) {
                chosenLabel_ = block;
                mode_ = TEditMode::DropPending;
            } else {
                host_.showMessage(QStringLiteral("Выберите метку!"), 16);
            }
            break;
        default:
            break;
    }
}

QString CanvasController::blockMouseMove(int block, QPoint at, QPoint scroll) {
    if (!d_.validBlock(block)) {
        return {};
    }
    const TCommand& c = d_.CmdArray[block];
    // Outside the branch columns the mouse is not over the block's drawing, so hover is cleared
    // and no hint is given.
    if (!withinBranchColumns(c, at.x())) {
        setHover(-1);
        return {};
    }
    const QString hint = CommandHint(c, dateFormatText_);
    // Holding a left press on a block longer than kHoldMs turns idle into a drag of the whole
    // diagram. The frame starts at the bounds of all commands and then follows the mouse.
    if (downAt_ && downOnBlock_ && sinceDown() > kHoldMs) {
        if (mode_ == TEditMode::DragDiagram) {
            framePos_ = dragFramePosition(frame_, at.x(), at.y(), down_.x(), down_.y(), scroll.x(),
                                          scroll.y());
        } else if (mode_ == TEditMode::Idle) {
            mode_ = TEditMode::DragDiagram;
            frame_ = commandsBounds(d_);
            framePos_ = QPoint(frame_.Left, frame_.Top);
            frameVisible_ = true;
        }
    }
    if (mode_ == TEditMode::Idle || mode_ == TEditMode::DeleteTool) {
        setHover(block);
    }
    return hint;
}

void CanvasController::blockMouseUp(int, MouseButton button) {
    if (button == MouseButton::Left && mode_ == TEditMode::DragDiagram) {
        frameVisible_ = false;
        mode_ = TEditMode::Idle;
        // Shifts every command by the frame's offset. A frame whose Left was 10 and that now sits
        // at x 40 moves all blocks 30 to the right.
        MoveAllCommands(d_, framePos_.x() - frame_.Left, framePos_.y() - frame_.Top);
        arrange();
    }
    downAt_.reset();
    downOnBlock_ = false;
}

void CanvasController::linkMouseDown(int link) {
    // Only a drop-pending type above 10 on a valid link is inserted.
    if (pendingType_ <= 10 || mode_ != TEditMode::DropPending || !d_.validLink(link)) {
        return;
    }
    // A goto with no chosen label is cancelled with a message and nothing is inserted.
    if (pendingType_ == opGoto && chosenLabel_ < 0) {
        host_.showMessage(QStringLiteral("Не выбрана метка! Установка команды отменена."), 16);
        pendingType_ = -1;
        pressed_ = 0;
        mode_ = TEditMode::Idle;
        return;
    }
    const EditResult r = insertOnLink(d_, link, pendingType_, chosenLabel_);
    if (r.changed()) {
        arrange();
        // The undo record is made after `arrange`, using the first inserted block's id to find its
        // current index.
        host_.storeUndo(d_.FindCommandById(r.inserted.front()), UndoAction::Inserted,
                        host_.newUndoGroup());
    }
    // Whether or not anything was inserted, the tools return to idle.
    pendingType_ = -1;
    pressed_ = 0;
    mode_ = TEditMode::Idle;
    chosenLabel_ = -1;
}

void CanvasController::linkMouseMove(int) {
    setHover(-1);
}

void CanvasController::canvasMouseDown(MouseButton button, QPoint at) {
    if (button == MouseButton::Right) {
        cancelTools();
        return;
    }
    if (mode_ == TEditMode::Idle) {
        downAt_ = appClock().elapsedMs();
        downOnBlock_ = false;
        mode_ = TEditMode::RubberBand;
        // The rubber band starts as a zero-size frame at the press point.
        frame_ = TFrameRect{at.x(), at.y(), at.x(), at.y()};
        framePos_ = at;
        frameVisible_ = true;
    }
}

void CanvasController::canvasMouseMove(QPoint at) {
    setHover(-1);
    if (mode_ == TEditMode::RubberBand) {
        // Right and Bottom follow the mouse and may fall below Left and Top when dragging up or
        // left; they are passed to `SelectInFrame` as they stand.
        frame_.Right = at.x();
        frame_.Bottom = at.y();
        selection_.SelectInFrame(frame_.Left, frame_.Top, frame_.Right, frame_.Bottom);
        for (int k : selection_.takeChanged()) {
            host_.repaintBlock(k);
        }
    }
}

void CanvasController::canvasMouseUp() {
    if (mode_ == TEditMode::RubberBand) {
        mode_ = TEditMode::Idle;
        frameVisible_ = false;
    }
}

void CanvasController::canvasClick() {
    const int previous = selection_.CurrentCommand;
    selection_.makeCurrent(-1);
    selection_.takeChanged();
    host_.showCommandProps(-1);
    repaintWithPair(previous);
    // Only a short press also deselects everything. After a longer press, such as a rubber band,
    // the frame's selection stays.
    if (downAt_ && sinceDown() < kHoldMs) {
        selection_.DeselectAllCommands();
        for (int k : selection_.takeChanged()) {
            host_.repaintBlock(k);
        }
    }
    downAt_.reset();
}

void CanvasController::finishStructuralEdit() {
    mode_ = TEditMode::Idle;
    setHover(-1);
    selection_.makeCurrent(-1);
    selection_.takeChanged();
    host_.showCommandProps(-1);
}

void CanvasController::deleteCommandAsk(int block) {
    if (!d_.validBlock(block)) {
        return;
    }
    const TCommand& c = d_.CmdArray[block];
    // Begin and end are never deleted, but the cleanup below still runs.
    if (c.Opcode != opBegin && c.Opcode != opEnd) {
        const QString question = deleteQuestion(d_, block);
        // An empty question means the block is deleted without asking.
        if (question.isEmpty() || host_.askYesNo(question)) {
            // Picking a join deletes its pair, and the undo record is stored before the delete
            // while the index is still valid.
            const int target = c.isJoin() ? c.PairIndex : block;
            host_.storeUndo(target, UndoAction::Deleted, host_.newUndoGroup());
            DeleteCommand(d_, target);
        }
    }
    host_.clearClipboard();
    pressed_ = 0;
    finishStructuralEdit();
    selection_.DeselectAllCommands();
    selection_.takeChanged();
    arrange();
}

void CanvasController::deleteSelected() {
    const int group = host_.newUndoGroup();
    // Each block removed is recorded in one shared undo group.
    const EditResult r = DeleteSelectedCommands(
        d_, [&](int index) { host_.storeUndo(index, UndoAction::Deleted, group); });
    // Nothing selected is left: what was selected is gone.
    selection_.SelectedCount = 0;
    host_.clearClipboard();
    if (r.changed()) {
        finishStructuralEdit();
        arrange();
    }
}

void CanvasController::focusCommand(int index) {
    selection_.makeCurrent(index);
    host_.showCommandProps(selection_.CurrentCommand);
    for (int k : selection_.takeChanged()) {
        host_.repaintBlock(k);
    }
}

void CanvasController::paste(const ClipData& clip, PasteTarget target, bool here) {
    if (!d_.validBlock(target.block) || !clip.holdsItems()) {
        return;
    }
    // A copied clip is pasted as new blocks, and every block made joins one undo group.
    if (clip.mode == ClipMode::Copied) {
        const std::vector<uint32_t> made =
            PasteCommands(d_, clip, target.block, target.branch, here);
        if (made.empty()) {
            return;
        }
        // Recorded once the names are fixed, in the order made: a redo brings every block
        // back after the block it follows.
        const int group = host_.newUndoGroup();
        for (uint32_t id : made) {
            host_.storeUndo(d_.FindCommandById(id), UndoAction::Inserted, group);
        }
        arrange();
        return;
    }
    selection_.DeselectAllCommands();
    std::vector<uint32_t> moved;
    // A cut clip is moved only when `here` is set. Otherwise nothing moves, but the clipboard is
    // still cleared.
    if (here) {
        const int group = host_.newUndoGroup();
        moved = MoveCommands(d_, clip, target.block, target.branch,
                             [&](int index) { host_.storeUndo(index, UndoAction::Moved, group); });
    }
    // Moved blocks are looked up by id after the move and marked selected again.
    for (uint32_t id : moved) {
        selection_.MarkCommandSelected(d_.FindCommandById(id));
    }
    host_.clearClipboard();
    finishStructuralEdit();
    arrange();
}

// After an undo or redo, tools and selection are reset, the diagram is arranged, and the block
// `shown` becomes current.
void CanvasController::replayed(int shown) {
    cancelTools();
    selection_.DeselectAllCommands();
    selection_.CurrentCommand = -1;
    selection_.JoinPicked = false;
    selection_.takeChanged();
    arrange();
    focusCommand(shown);
}

CanvasCursor CanvasController::canvasCursor() const {
    switch (mode_) {
        case TEditMode::DropPending:
            return CanvasCursor::Drag;
        case TEditMode::DeleteTool:
            return CanvasCursor::NoDrop;
        case TEditMode::PickLabel:
            return CanvasCursor::PickLabel;
        default:
            return CanvasCursor::Default;
    }
}

CanvasCursor CanvasController::linkCursor() const {
    switch (mode_) {
        case TEditMode::DropPending:
            return CanvasCursor::HandPoint;
        case TEditMode::PickLabel:
            return CanvasCursor::No;
        default:
            return CanvasCursor::Default;
    }
}

CanvasCursor CanvasController::blockCursor(int block) const {
    if (!d_.validBlock(block)) {
        return CanvasCursor::Default;
    }
    const int32_t op = d_.CmdArray[block].Opcode;
    // The delete tool shows a hand only over blocks it can delete, and a no-entry cursor over
    // begin and end.
    if (mode_ == TEditMode::DeleteTool) {
        return (op == opBegin || op == opEnd) ? CanvasCursor::No : CanvasCursor::HandPoint;
    }
    if (mode_ == TEditMode::PickLabel && op != opLabel) {
        return CanvasCursor::No;
    }
    return CanvasCursor::Default;
}

}  // namespace flowchart
