/*
 * Puts a palette of block types above a scrollable canvas and a property grid, and carries events
 * between them and the canvas controller. Palette clicks and canvas mouse events go to the
 * controller; syncTools then copies its pressed button and mode back onto the palette and the
 * status text, and has the canvas repaint what depends on that state. The editor serves as the
 * controller's CanvasHost, forwarding messages, questions, undo records, repaints and the pop-up.
 * Each clipboard record carries an origin id that is renewed whenever the diagram is replaced, so
 * a cut can be pasted only into the diagram it was taken from.
 */
#include "flowchart/ui/flowchart_editor.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

#include "flowchart/block_catalogue.h"
#include "flowchart/date_format.h"
#include "flowchart/layout.h"
#include "flowchart/ui/block_pictures.h"
#include "flowchart/ui/flowchart_canvas.h"
#include "flowchart/ui/question_box.h"

namespace flowchart::ui {

namespace {

// The property panel's width in average characters of its font: room for the titles and,
// beside them, for the longest word of a block's caption.
constexpr int kPropertyPanelChars = 42;

}  // namespace

FlowchartEditor::FlowchartEditor(EditorServices services, undo::UndoStore& store, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), undo_(diagram_, store) {
    setObjectName(QStringLiteral("sheetConstructor"));
    // The origin id must exist before anything can record to or read from the clipboard.
    renewOrigin();
    diagram_.ClearConstructor(true);
    // Undo starts from the cleared diagram, so the first undo cannot go back past it.
    undo_.Ctrl_Z_Init();
    // The diagram is arranged before the controller and canvas exist, so the canvas's first paint
    // finds every block already placed.
    flowchart::ArrangeCommands(diagram_);
    controller_ =
        std::make_unique<CanvasController>(diagram_, static_cast<CanvasHost&>(*this),
                                           [](uint8_t flags) { return DateFormatText(flags); });
    editing_ = std::make_unique<ParamEditing>(diagram_, static_cast<CanvasHost&>(*this));

    // The canvas takes the controller by reference, so it can only be built once the controller
    // exists.
    canvas_ = new FlowchartCanvas(diagram_, *controller_);
    sbPrgContent_ = new QScrollArea;
    sbPrgContent_->setObjectName(QStringLiteral("sbPrgContentArea"));
    sbPrgContent_->setWidget(canvas_);
    // The canvas sets its own size from the diagram and the viewport, and the event filter below
    // passes the viewport size on to it.
    sbPrgContent_->setWidgetResizable(false);
    sbPrgContent_->setBackgroundRole(QPalette::Base);
    sbPrgContent_->viewport()->installEventFilter(this);

    grid_ = new PropertyGrid(diagram_, *editing_, services_.grid);

    splitter_ = new QSplitter;
    splitter_->setObjectName(QStringLiteral("SplitterConstr"));
    splitter_->addWidget(sbPrgContent_);
    splitter_->addWidget(grid_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setCollapsible(0, false);
    splitter_->setCollapsible(1, false);
    // With an average character width of 7 pixels the panel starts 294 pixels wide and the canvas
    // 588; stretch factor 1 gives the canvas every later change in width.
    const int panel = grid_->fontMetrics().averageCharWidth() * kPropertyPanelChars;
    splitter_->setSizes({2 * panel, panel});

    makePopup();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(makePalette());
    layout->addWidget(splitter_, 1);

    connect(canvas_, &FlowchartCanvas::stateChanged, this, &FlowchartEditor::syncTools);
    connect(grid_, &PropertyGrid::valueStored, this, &FlowchartEditor::valueStored);
    connect(grid_, &PropertyGrid::canvasFocusWanted, this, [this] { canvas_->setFocus(); });
    // Runs once the signals are connected, so the canvas takes its size and origin from the
    // diagram that was arranged above.
    canvas_->diagramChanged();
    // Blocks recorded by this or another editor make the insert commands usable.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        clipboard_.changed();
        emit commandsChanged();
    });
}

FlowchartEditor::~FlowchartEditor() = default;

// A tag of 0 inserts a separator. Every other tag becomes a checkable action holding its tag as
// data, which paletteButton and syncTools match against; paletteActions_ gathers the actions of
// every page.
QWidget* FlowchartEditor::makePalette() {
    pcCommands_ = new QTabWidget;
    pcCommands_->setObjectName(QStringLiteral("pcCommands"));
    pcCommands_->setDocumentMode(true);
    for (const PalettePage& page : palettePages()) {
        auto* bar = new QToolBar;
        bar->setIconSize(QSize(16, 16));
        bar->setMovable(false);
        for (int tag : page.buttons) {
            if (tag == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* a = bar->addAction(paletteIcon(tag), paletteHint(tag));
            a->setData(tag);
            a->setCheckable(true);
            a->setToolTip(paletteHint(tag));
            a->setVisible(paletteButtonVisible(tag));
            connect(a, &QAction::triggered, this, [this, tag] { paletteClick(tag); });
            paletteActions_.push_back(a);
        }
        pcCommands_->addTab(bar, page.title);
    }
    pcCommands_->setCurrentIndex(0);  // "События"
    pcCommands_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return pcCommands_;
}

// The block pop-up: the clipboard commands and "Удалить" on the selection, the insert
// commands on the block it was opened on.
void FlowchartEditor::makePopup() {
    popupCMD_ = new QMenu(this);
    popupCMD_->setObjectName(QStringLiteral("popupCMD"));
    const auto item = [this](QMenu* menu, const char* name, const QString& text,
                             std::function<void()> run) {
        QAction* a = menu->addAction(text, this, std::move(run));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    const auto insert = [this](InsertCommand command) {
        // The block is read from the menu's property when the item is triggered, not when it is
        // built, so each item acts on the block that showPopup last opened the menu on.
        return [this, command] { insertCommands(command, popupCMD_->property("block").toInt()); };
    };
    const auto branches = [&](const char* name, const char* yes, const char* no,
                              InsertCommand yesCommand, InsertCommand noCommand,
                              const QString& title) {
        QMenu* sub = popupCMD_->addMenu(title);
        sub->menuAction()->setObjectName(QString::fromLatin1(name));
        item(sub, yes, QStringLiteral("Ветвь \"Да\""), insert(yesCommand));
        item(sub, no, QStringLiteral("Ветвь \"Нет\""), insert(noCommand));
    };
    item(popupCMD_, "pmnuCopyCMD", QStringLiteral("Копировать"), [this] { copyCommands(); });
    item(popupCMD_, "pmnuCutCMD", QStringLiteral("Вырезать"), [this] { cutCommands(); });
    item(popupCMD_, "pmnuDeleteCMD", QStringLiteral("Удалить"),
         [this] { DeleteSelectedCommands(); });
    popupCMD_->addSeparator();
    item(popupCMD_, "pmnuInsertUpCMD", QStringLiteral("Вставить выше"),
         insert(InsertCommand::Above));
    branches("pmnuInsertUpBranch", "pmnuInsertUpYes", "pmnuInsertUpNo", InsertCommand::AboveYes,
             InsertCommand::AboveNo, QStringLiteral("Вставить выше"));
    item(popupCMD_, "pmnuInsertDownCMD", QStringLiteral("Вставить ниже"),
         insert(InsertCommand::Below));
    branches("pmnuInsertDownBranch", "pmnuInsertDownYes", "pmnuInsertDownNo",
             InsertCommand::BelowYes, InsertCommand::BelowNo, QStringLiteral("Вставить ниже"));
    connect(popupCMD_, &QMenu::aboutToShow, this, &FlowchartEditor::popupCMDPopup);
}

QAction* FlowchartEditor::popupAction(const QString& name) const {
    return popupCMD_->findChild<QAction*>(name);
}

// Runs each time the menu is about to open. Copy, cut and delete follow the controller's
// selection. Which insert items are visible depends on the block the menu was opened on, and they
// are enabled only while the clipboard holds something pasteable.
void FlowchartEditor::popupCMDPopup() {
    const bool selection = controller_->popupItemsEnabled();
    for (const char* name : {"pmnuCopyCMD", "pmnuCutCMD", "pmnuDeleteCMD"}) {
        popupAction(QString::fromLatin1(name))->setEnabled(selection);
    }
    const InsertItems items = insertItems(diagram_, popupCMD_->property("block").toInt());
    const bool paste = canPaste();
    const std::pair<const char*, bool> shown[] = {
        {"pmnuInsertUpCMD", items.abovePlain},
        {"pmnuInsertUpBranch", items.aboveBranches},
        {"pmnuInsertDownCMD", items.belowPlain},
        {"pmnuInsertDownBranch", items.belowBranches},
    };
    for (const auto& [name, visible] : shown) {
        QAction* a = popupAction(QString::fromLatin1(name));
        a->setVisible(visible);
        a->setEnabled(paste);
    }
}

// Searches only the toolbar on the current tab, so a tag that sits on another page gives null.
QToolButton* FlowchartEditor::paletteButton(int tag) const {
    auto* bar = qobject_cast<QToolBar*>(pcCommands_->currentWidget());
    if (!bar) {
        return nullptr;
    }
    for (QAction* a : bar->actions()) {
        if (a->data().isValid() && a->data().toInt() == tag) {
            return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        }
    }
    return nullptr;
}

void FlowchartEditor::paletteClick(int tag) {
    controller_->paletteClick(tag);
    syncTools();
    canvas_->setFocus();
}

void FlowchartEditor::syncTools() {
    const int pressed = controller_->pressedButton();
    for (QAction* a : paletteActions_) {
        // The pressed button comes back as 0 when none is pressed, and then every action is
        // unchecked.
        a->setChecked(pressed != 0 && a->data().toInt() == pressed);
    }
    // statusShown_ ensures the status is cleared only once after leaving label picking, not on
    // every sync.
    if (statusShown_ && controller_->editMode() != TEditMode::PickLabel) {
        statusShown_ = false;
        if (services_.status) {
            services_.status(QString());
        }
    }
    canvas_->syncState();
}

void FlowchartEditor::ClearConstructor() {
    // This editor's clipboard records are dropped before the diagram they belong to is cleared.
    emptyClipboard();
    diagram_.ClearConstructor(true);
    diagramReplaced();
}

void FlowchartEditor::diagramReplaced() {
    // A fresh origin id stops cut records taken from the old diagram being pasted into the new
    // one; the controller's state is reset before the diagram is arranged and shown again.
    renewOrigin();
    undo_.Ctrl_Z_Init();
    if (services_.diagramReset) {
        services_.diagramReset();
    }
    controller_->reset();
    flowchart::ArrangeCommands(diagram_);
    canvas_->diagramChanged();
    syncTools();
    emit commandsChanged();
}

void FlowchartEditor::renewOrigin() {
    origin_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void FlowchartEditor::replaceDiagram(Diagram diagram) {
    diagram_ = std::move(diagram);
    diagramReplaced();
    // A replaced diagram is shown from its top-left corner.
    sbPrgContent_->horizontalScrollBar()->setValue(0);
    sbPrgContent_->verticalScrollBar()->setValue(0);
}

void FlowchartEditor::ArrangeCommands() {
    flowchart::ArrangeCommands(diagram_);
    canvas_->diagramChanged();
}

void FlowchartEditor::DeleteSelectedCommands() {
    controller_->deleteSelected();
    syncTools();
    emit commandsChanged();
}

void FlowchartEditor::FocusCommand(int index) {
    controller_->focusCommand(index);
    scrollToBlock(index);
    canvas_->syncState();
}

void FlowchartEditor::scrollToBlock(int index) {
    if (diagram_.validBlock(index)) {
        QScrollBar* bar = sbPrgContent_->verticalScrollBar();
        // Scrolls vertically only, clamped to the bar's range: a block whose top is at 5000 with a
        // maximum of 3000 scrolls to 3000.
        bar->setValue(std::clamp(canvas_->blockRect(index).top(), bar->minimum(), bar->maximum()));
    }
}

void FlowchartEditor::UndoConstructor() {
    replay(true);
}

void FlowchartEditor::RedoConstructor() {
    replay(false);
}

// A replay that fails leaves the diagram as far as it got; it is arranged and shown before
// the error goes on to the console's report of unexpected errors.
void FlowchartEditor::replay(bool back) {
    // Does nothing while the editor is hidden or when there is no step to undo or redo.
    if (!isVisible() || !(back ? undo_.canUndo() : undo_.canRedo())) {
        return;
    }
    ReplayResult r;
    try {
        r = back ? undo_.UndoConstructor() : undo_.RedoConstructor();
    } catch (const ReplayError&) {
        // The controller is told nothing is shown, and the tools are synced, before the error is
        // rethrown.
        controller_->replayed(-1);
        syncTools();
        emit commandsChanged();
        throw;
    }
    // A replay that reports moved blocks empties this editor's clipboard records.
    if (r.moved) {
        emptyClipboard();
    }
    controller_->replayed(r.shown);
    scrollToBlock(r.shown);
    syncTools();
    emit commandsChanged();
}

void FlowchartEditor::copyCommands() {
    record(ClipMode::Copied);
}

void FlowchartEditor::cutCommands() {
    record(ClipMode::Cut);
}

void FlowchartEditor::record(ClipMode mode) {
    const ClipData clip = flowchart::CopyCommands(diagram_, mode, origin_);
    // A record with no items empties the clipboard instead of being written, so the insert
    // commands never offer an empty paste.
    if (clip.holdsItems()) {
        clipboard_.write(clip);
    } else {
        emptyClipboard();
    }
    emit commandsChanged();
}

void FlowchartEditor::insertCommands(InsertCommand command, int block) {
    const std::optional<ClipData> clip = clipboard_.read();
    const std::optional<PasteTarget> target = insertTarget(diagram_, block, command);
    // Does nothing when the clipboard holds no readable record or the command has no place at that
    // block.
    if (!clip || !target) {
        return;
    }
    // The last argument tells the controller whether the record was taken from this diagram.
    controller_->paste(*clip, *target, clip->origin == origin_);
    syncTools();
    emit commandsChanged();
}

bool FlowchartEditor::canPaste() const {
    const std::optional<ClipData> clip = clipboard_.read();
    // A copy can be pasted anywhere; a cut can be pasted only into the diagram with the same
    // origin id.
    return clip && clip->holdsItems() &&
           (clip->mode == ClipMode::Copied || clip->origin == origin_);
}

int FlowchartEditor::editMenuBlock() const {
    const Selection& s = controller_->selection();
    if (!diagram_.validBlock(s.CurrentCommand)) {
        return -1;
    }
    // When the join of the current fork was picked, its pair index is returned, so edit commands
    // act on the join and not on the fork.
    return s.JoinPicked ? diagram_.CmdArray[s.CurrentCommand].PairIndex : s.CurrentCommand;
}

void FlowchartEditor::emptyClipboard() {
    clipboard_.clear(origin_);
}

std::optional<CheckFailure> FlowchartEditor::CheckConstructor() {
    std::optional<CheckFailure> failure = flowchart::CheckConstructor(diagram_);
    if (failure) {
        // The failure is reported with message type 16, and its block is focused and scrolled to,
        // before the failure is returned to the caller.
        showMessage(failure->message, 16);
        FocusCommand(failure->block);
    }
    return failure;
}

void FlowchartEditor::promptFileSaved(uint32_t blockId, const QString& path) {
    const int index = diagram_.FindCommandById(blockId);
    // An id that matches no block is ignored.
    if (index >= 0) {
        grid_->promptFileSaved(index, path);
    }
}

void FlowchartEditor::valueStored(int block) {
    canvas_->repaintBlock(block);
    canvas_->syncState();
}

bool FlowchartEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sbPrgContent_->viewport() && event->type() == QEvent::Resize) {
        // Only watches the viewport's resizes, and passes the event on without consuming it.
        canvas_->setViewportSize(static_cast<QResizeEvent*>(event)->size());
    }
    return QWidget::eventFilter(watched, event);
}

void FlowchartEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The diagram is arranged again every time the editor is shown.
    ArrangeCommands();
}

// CanvasHost

void FlowchartEditor::showMessage(const QString& text, int type) {
    if (services_.message) {
        services_.message(text, type);
    }
}

bool FlowchartEditor::askYesNo(const QString& question) {
    return ui::askYesNo(window(), question);
}

int FlowchartEditor::newUndoGroup() {
    return undo_.GetNewGroup();
}

void FlowchartEditor::storeUndo(int index, UndoAction action, int group) {
    undo_.StoreConstructorUndo(index, action, group);
    // Emitted so that the availability of undo and redo can be refreshed.
    emit commandsChanged();
}

void FlowchartEditor::clearClipboard() {
    emptyClipboard();
    emit commandsChanged();
}

void FlowchartEditor::showCommandProps(int index) {
    grid_->ShowCommandProps(index);
    canvas_->syncState();
    // When no block is shown, keyboard focus goes back to the canvas, but only while the editor is
    // visible.
    if (index < 0 && isVisible()) {
        canvas_->setFocus();
    }
    emit commandsChanged();
}

void FlowchartEditor::repaintBlock(int index) {
    canvas_->repaintBlock(index);
}

void FlowchartEditor::diagramArranged() {
    canvas_->diagramChanged();
}

void FlowchartEditor::showPopup(int block, QPoint at) {
    const TCommand& c = diagram_.CmdArray[block];
    // at is an offset from the block's model top-left; it is moved into widget coordinates and
    // then to global ones for the pop-up.
    const QPoint where = canvas_->toWidget(QPoint(c.Left, c.Top) + at);
    popupCMD_->setProperty("block", block);
    popupCMD_->popup(canvas_->mapToGlobal(where));
}

void FlowchartEditor::setStatusText(const QString& text) {
    // Marks the status as set, so that syncTools clears it once label picking ends.
    statusShown_ = true;
    if (services_.status) {
        services_.status(text);
    }
}

}  // namespace flowchart::ui
