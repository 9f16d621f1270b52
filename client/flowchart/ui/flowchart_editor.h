#pragma once
// The flowchart editor, the sheet "Конструктор": the palette of block types in four pages,
// the canvas in its scroll area, and the property grid, split side by side. It owns the
// diagram and the controller and is the controller's host: every message, question,
// repaint and edit the controller reports comes through here, and every edit is recorded in
// the constructor history of the console's undo store.
//
// Its commands for the window: undo and redo, copy, cut and the insert commands of the
// clipboard (also in the block pop-up), and the check before saving.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "flowchart/canvas_controller.h"
#include "flowchart/clipboard.h"
#include "flowchart/constructor_check.h"
#include "flowchart/constructor_undo.h"
#include "flowchart/diagram.h"
#include "flowchart/param_editing.h"
#include "flowchart/ui/block_clipboard.h"
#include "flowchart/ui/property_grid.h"

class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace flowchart::ui {

class FlowchartCanvas;

// What the editor needs from the console around it.
struct EditorServices {
    // A message box of the console (16 error, 48 warning, 64 information).
    std::function<void(const QString& text, int type)> message;
    // Panel 0 of the status bar.
    std::function<void(const QString& text)> status;
    // The diagram was emptied or replaced: names handed back for its blocks are no longer
    // wanted.
    std::function<void()> diagramReset;
    GridServices grid;
};

class FlowchartEditor : public QWidget, private CanvasHost {
    Q_OBJECT
public:
    // `store`: the console's undo store, whose constructor history this editor keeps.
    FlowchartEditor(EditorServices services, undo::UndoStore& store, QWidget* parent = nullptr);
    ~FlowchartEditor() override;

    Diagram& diagram() { return diagram_; }
    CanvasController& controller() { return *controller_; }
    FlowchartCanvas* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return sbPrgContent_; }
    PropertyGrid* propertyGrid() const { return grid_; }
    QTabWidget* palette() const { return pcCommands_; }
    QSplitter* splitter() const { return splitter_; }
    // The button of a palette type (or -1, -2) on the page shown, null when it has none.
    QToolButton* paletteButton(int tag) const;
    QMenu* popupMenu() const { return popupCMD_; }
    // A pop-up item by its object name (pmnuCopyCMD, pmnuInsertUpYes, ...), null when none.
    QAction* popupAction(const QString& name) const;

    // A new algorithm: the begin block linked to the end block, an empty history, and the
    // clipboard emptied of blocks recorded here.
    void ClearConstructor();
    // The diagram was replaced as a whole (loaded, imported, compiled): arranged and shown
    // with nothing current, the history emptied; blocks cut from the old diagram can no
    // longer be moved.
    void diagramReplaced();
    void ArrangeCommands();
    // The Edit menu's and the pop-up's "Удалить": the selected blocks go.
    void DeleteSelectedCommands();
    // Makes a block current and scrolls it to the top of the view.
    void FocusCommand(int index);
    // The audio editor saved a prompt of the block with identity `blockId` under a new name;
    // nothing when that block is gone or has no prompt.
    void promptFileSaved(uint32_t blockId, const QString& path);

    // "Отменить изменение" and "Вернуть изменение": one group of the constructor history,
    // only while the sheet shows.
    void UndoConstructor();
    void RedoConstructor();
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }
    // The diagram has changes since it was last replaced.
    bool IsChangeCMD() const { return undo_.canUndo(); }

    // "Копировать" and "Вырезать": the selected blocks onto the clipboard.
    void copyCommands();
    void cutCommands();
    // An insert command on block `block`: a copy pastes, a cut moves.
    void insertCommands(InsertCommand command, int block);
    // Whether the clipboard holds blocks that an insert command here can use.
    bool canPaste() const;
    // The block the Edit menu's commands act on: the current block, or its join when the
    // fork was picked by its join; -1 for none.
    int editMenuBlock() const;
    // Takes blocks recorded from this diagram off the clipboard.
    void emptyClipboard();

    // The check before saving: nothing when every block passes; otherwise its message is
    // shown (an error) and the failing block made current and scrolled into view.
    std::optional<CheckFailure> CheckConstructor();
    // The token the clipboard's recordings carry for this diagram.
    const QString& origin() const { return origin_; }

signals:
    // The history, the clipboard, the selection or the current block changed: which
    // commands are enabled may have changed with them.
    void commandsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // CanvasHost
    void showMessage(const QString& text, int type) override;
    bool askYesNo(const QString& question) override;
    int newUndoGroup() override;
    void storeUndo(int index, UndoAction action, int group) override;
    void clearClipboard() override;
    void showCommandProps(int index) override;
    void repaintBlock(int index) override;
    void diagramArranged() override;
    void showPopup(int block, QPoint at) override;
    void setStatusText(const QString& text) override;

    QWidget* makePalette();
    void makePopup();
    void popupCMDPopup();
    void paletteClick(int tag);
    void syncTools();
    void valueStored(int block);
    void replay(bool back);
    void record(ClipMode mode);
    void renewOrigin();
    void scrollToBlock(int index);

    EditorServices services_;
    Diagram diagram_;
    ConstructorUndo undo_;
    BlockClipboard clipboard_;
    QString origin_;
    std::unique_ptr<CanvasController> controller_;
    std::unique_ptr<ParamEditing> editing_;
    QTabWidget* pcCommands_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* sbPrgContent_ = nullptr;
    FlowchartCanvas* canvas_ = nullptr;
    PropertyGrid* grid_ = nullptr;
    QMenu* popupCMD_ = nullptr;
    std::vector<QAction*> paletteActions_;
    bool statusShown_ = false;  // the label hint is on the status bar
};

}  // namespace flowchart::ui
