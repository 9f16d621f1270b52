#pragma once
// The flowchart editor, the sheet "Конструктор": the palette of block types in four pages,
// the canvas in its scroll area, and the property grid, split side by side. It owns the
// diagram and the controller and is the controller's host: every message, question,
// repaint and edit the controller reports comes through here.
//
// Undo entries and the constructor clipboard belong to the undo issue's store: the
// controller already reports each edit (storeUndo before the change, newUndoGroup, the
// clipboard emptied) through the CanvasHost overrides below, which record nothing yet.

#include <QWidget>
#include <functional>
#include <memory>

#include "flowchart/canvas_controller.h"
#include "flowchart/diagram.h"
#include "flowchart/param_editing.h"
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
    explicit FlowchartEditor(EditorServices services, QWidget* parent = nullptr);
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

    // Empties the diagram to the begin block linked to the end block.
    void ClearConstructor();
    // The diagram was replaced as a whole (loaded, imported, compiled): arranged and shown
    // with nothing current.
    void diagramReplaced();
    void ArrangeCommands();
    // The Edit menu's and the pop-up's "Удалить": the selected blocks go.
    void DeleteSelectedCommands();
    // Makes a block current and scrolls it to the top of the view.
    void FocusCommand(int index);
    // The audio editor saved a prompt of the block with identity `blockId` under a new name;
    // nothing when that block is gone or has no prompt.
    void promptFileSaved(uint32_t blockId, const QString& path);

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
    void paletteClick(int tag);
    void syncTools();
    void valueStored(int block);

    EditorServices services_;
    Diagram diagram_;
    std::unique_ptr<CanvasController> controller_;
    std::unique_ptr<ParamEditing> editing_;
    QTabWidget* pcCommands_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* sbPrgContent_ = nullptr;
    FlowchartCanvas* canvas_ = nullptr;
    PropertyGrid* grid_ = nullptr;
    QMenu* popupCMD_ = nullptr;
    QAction* pmnuDeleteCMD_ = nullptr;
    std::vector<QAction*> paletteActions_;
    bool statusShown_ = false;  // the label hint is on the status bar
};

}  // namespace flowchart::ui
