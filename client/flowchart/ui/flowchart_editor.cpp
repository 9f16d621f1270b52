#include "flowchart/ui/flowchart_editor.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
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

constexpr int kPropertyPanelWidth = 300;

}  // namespace

FlowchartEditor::FlowchartEditor(EditorServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("sheetConstructor"));
    diagram_.ClearConstructor(true);
    flowchart::ArrangeCommands(diagram_);
    controller_ =
        std::make_unique<CanvasController>(diagram_, static_cast<CanvasHost&>(*this),
                                           [](uint8_t flags) { return DateFormatText(flags); });
    editing_ = std::make_unique<ParamEditing>(diagram_, static_cast<CanvasHost&>(*this));

    canvas_ = new FlowchartCanvas(diagram_, *controller_);
    sbPrgContent_ = new QScrollArea;
    sbPrgContent_->setObjectName(QStringLiteral("sbPrgContentArea"));
    sbPrgContent_->setWidget(canvas_);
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
    splitter_->setSizes({600, kPropertyPanelWidth});

    popupCMD_ = new QMenu(this);
    popupCMD_->setObjectName(QStringLiteral("popupCMD"));
    pmnuDeleteCMD_ = popupCMD_->addAction(QStringLiteral("Удалить"), this,
                                          &FlowchartEditor::DeleteSelectedCommands);
    pmnuDeleteCMD_->setObjectName(QStringLiteral("pmnuDeleteCMD"));
    connect(popupCMD_, &QMenu::aboutToShow, this,
            [this] { pmnuDeleteCMD_->setEnabled(controller_->popupItemsEnabled()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(makePalette());
    layout->addWidget(splitter_, 1);

    connect(canvas_, &FlowchartCanvas::stateChanged, this, &FlowchartEditor::syncTools);
    connect(grid_, &PropertyGrid::valueStored, this, &FlowchartEditor::valueStored);
    connect(grid_, &PropertyGrid::canvasFocusWanted, this, [this] { canvas_->setFocus(); });
    canvas_->diagramChanged();
}

FlowchartEditor::~FlowchartEditor() = default;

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
        a->setChecked(pressed != 0 && a->data().toInt() == pressed);
    }
    if (statusShown_ && controller_->editMode() != TEditMode::PickLabel) {
        statusShown_ = false;
        if (services_.status) {
            services_.status(QString());
        }
    }
    canvas_->syncState();
}

void FlowchartEditor::ClearConstructor() {
    diagram_.ClearConstructor(true);
    diagramReplaced();
}

void FlowchartEditor::diagramReplaced() {
    if (services_.diagramReset) {
        services_.diagramReset();
    }
    controller_->reset();
    flowchart::ArrangeCommands(diagram_);
    canvas_->diagramChanged();
    syncTools();
}

void FlowchartEditor::ArrangeCommands() {
    flowchart::ArrangeCommands(diagram_);
    canvas_->diagramChanged();
}

void FlowchartEditor::DeleteSelectedCommands() {
    controller_->deleteSelected();
    syncTools();
}

void FlowchartEditor::FocusCommand(int index) {
    controller_->focusCommand(index);
    if (diagram_.validBlock(index)) {
        QScrollBar* bar = sbPrgContent_->verticalScrollBar();
        bar->setValue(std::clamp(canvas_->blockRect(index).top(), bar->minimum(), bar->maximum()));
    }
    canvas_->syncState();
}

void FlowchartEditor::promptFileSaved(uint32_t blockId, const QString& path) {
    const int index = diagram_.FindCommandById(blockId);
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
        canvas_->setViewportSize(static_cast<QResizeEvent*>(event)->size());
    }
    return QWidget::eventFilter(watched, event);
}

void FlowchartEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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

// The undo store numbers its groups; until it is there every edit is a group of its own.
int FlowchartEditor::newUndoGroup() {
    return 0;
}

// Called before the diagram changes: the undo store takes its entry here.
void FlowchartEditor::storeUndo(int, UndoAction, int) {}

// The constructor clipboard is emptied here once it exists.
void FlowchartEditor::clearClipboard() {}

void FlowchartEditor::showCommandProps(int index) {
    grid_->ShowCommandProps(index);
    canvas_->syncState();
    if (index < 0 && isVisible()) {
        canvas_->setFocus();
    }
}

void FlowchartEditor::repaintBlock(int index) {
    canvas_->repaintBlock(index);
}

void FlowchartEditor::diagramArranged() {
    canvas_->diagramChanged();
}

void FlowchartEditor::showPopup(int block, QPoint at) {
    const TCommand& c = diagram_.CmdArray[block];
    const QPoint where = canvas_->toWidget(QPoint(c.Left, c.Top) + at);
    popupCMD_->setProperty("block", block);
    popupCMD_->popup(canvas_->mapToGlobal(where));
}

void FlowchartEditor::setStatusText(const QString& text) {
    statusShown_ = true;
    if (services_.status) {
        services_.status(text);
    }
}

}  // namespace flowchart::ui
