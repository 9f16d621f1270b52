#pragma once
// What the flowchart canvas does with the palette and the mouse: the edit modes (idle,
// diagram drag, delete tool, picking a jump's label, a type waiting to be dropped, rubber
// band), hover, hints, selection clicks, drops on connectors, deletion and the diagram drag.
// The editor forwards its widgets' events here and paints what the state says; everything
// it must show or record goes through CanvasHost.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

#include "flowchart/block_hint.h"
#include "flowchart/clipboard.h"
#include "flowchart/constructor_undo.h"
#include "flowchart/diagram.h"
#include "flowchart/layout.h"
#include "flowchart/selection.h"

namespace flowchart {

enum class TEditMode : uint8_t {
    Idle = 0,
    DragDiagram = 1,
    DeleteTool = 2,
    PickLabel = 3,
    DropPending = 4,
    RubberBand = 5,
};

enum class CanvasCursor { Default, HandPoint, Drag, NoDrop, No, PickLabel };

// The editor's side; every call has a do-nothing default.
class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    // A message box of the given type (16 error, 48 warning).
    virtual void showMessage(const QString& text, int type);
    // A Yes/No question with No as the default, captioned "Внимание!".
    virtual bool askYesNo(const QString& question);
    virtual int newUndoGroup();
    // Called after a block is inserted, and before any other change of the diagram.
    virtual void storeUndo(int index, UndoAction action, int group);
    virtual void clearClipboard();
    // Shows block `index` in the property grid, -1 for none (a join shows as its fork).
    virtual void showCommandProps(int index);
    virtual void repaintBlock(int index);
    // The diagram was arranged anew: reposition and repaint everything.
    virtual void diagramArranged();
    virtual void showPopup(int block, QPoint at);
    virtual void setStatusText(const QString& text);
};

enum class MouseButton { Left, Right };

class CanvasController {
public:
    CanvasController(Diagram& diagram, CanvasHost& host, DateFormatTextFn dateFormatText = {});

    // The diagram was replaced as a whole: every tool cancelled, nothing hovered, selected
    // or current.
    void reset();

    // Palette: a type button (its type as tag), -1 the arrow, -2 the delete tool.
    void paletteClick(int tag);

    // Mouse on a block, at (x, y) inside it.
    void blockMouseDown(int block, MouseButton button, bool shift, bool ctrl, QPoint at);
    // Returns the block's hint, empty where a fork or join shows none. The scroll positions
    // keep a dragged frame from leaving the canvas.
    QString blockMouseMove(int block, QPoint at, QPoint scroll = {});
    void blockMouseUp(int block, MouseButton button);

    // Mouse on a connector.
    void linkMouseDown(int link);
    void linkMouseMove(int link);

    // Mouse on the empty canvas, in canvas coordinates.
    void canvasMouseDown(MouseButton button, QPoint at);
    void canvasMouseMove(QPoint at);
    void canvasMouseUp();
    void canvasClick();

    // The pop-up's and the Edit menu's "Удалить".
    void deleteSelected();

    // Makes block `index` current, as the check and undo do to show the block they mean.
    void focusCommand(int index);

    // An insert command of the pop-up or the Edit menu: a copy pastes new blocks at the
    // place (one undo group), a cut moves the cut blocks there (one group; the moved blocks
    // end up selected, none current) and empties the clipboard. `here`: the clipboard was
    // recorded from this diagram; a cut from another one moves nothing.
    void paste(const ClipData& clip, PasteTarget target, bool here);

    // The diagram was changed by an undo or redo: tools and selection are dropped, the
    // diagram arranged and block `shown` (-1 none) made current.
    void replayed(int shown);

    TEditMode editMode() const { return mode_; }
    int pendingType() const { return pendingType_; }
    int chosenLabel() const { return chosenLabel_; }
    int hoverCommand() const { return hover_; }
    // The palette button shown pressed (a type, or -2), 0 for none.
    int pressedButton() const { return pressed_; }
    bool popupItemsEnabled() const { return selection_.SelectedCount > 0; }
    Selection& selection() { return selection_; }

    CanvasCursor canvasCursor() const;
    CanvasCursor linkCursor() const;
    CanvasCursor blockCursor(int block) const;

    // The dotted frame, when shown: its rectangle and where its top-left corner is drawn.
    bool frameVisible() const { return frameVisible_; }
    const TFrameRect& frameRect() const { return frame_; }
    QPoint framePosition() const { return framePos_; }

    // Milliseconds a press must be held before a move drags, and within which a canvas
    // click clears the selection.
    static constexpr int64_t kHoldMs = 300;

private:
    void cancelTools();
    void setHover(int block);
    void repaintWithPair(int block);
    void deleteCommandAsk(int block);
    void finishStructuralEdit();
    void arrange();
    int64_t sinceDown() const;

    Diagram& d_;
    CanvasHost& host_;
    DateFormatTextFn dateFormatText_;
    Selection selection_;
    TEditMode mode_ = TEditMode::Idle;
    int pendingType_ = -1;
    int chosenLabel_ = -1;
    int hover_ = -1;
    int pressed_ = 0;
    std::optional<int64_t> downAt_;  // clock time of the last left press, none after release
    bool downOnBlock_ = false;
    QPoint down_;
    TFrameRect frame_;
    bool frameVisible_ = false;
    QPoint framePos_;
};

}  // namespace flowchart
