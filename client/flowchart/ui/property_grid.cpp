/*
 * The command property panel: a bold title, a table over PropGridModel, and a description panel
 * under it. A line editor, two lists and a file button live hidden over the table's cells;
 * placeEditor shows the one the selected parameter row needs over its value cell, whenever the
 * row, the block or the sizes change. Committing an editor goes through ParamEditing, then stored
 * refreshes the model and emits valueStored. Losing focus to another control queues closeEditor,
 * which hides the editor unstored; placing_ marks the grid's own hiding so that this path ignores
 * it.
 */
#include "flowchart/ui/property_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "flowchart/ui/audio_file_dialog.h"
#include "flowchart/ui/date_format_dialog.h"
#include "flowchart/ui/prop_grid_model.h"
#include "program/opcode.h"
#include "widgets/list_width.h"
#include "widgets/shortened_cells.h"

namespace flowchart::ui {

namespace {

// The narrowest a column is normally given by FitPropGridColumns, in pixels.
constexpr int kMinColumn = 45;
const QColor kGridLine(192, 192, 192);
const QColor kSelectedText(0, 0, 255);

// Draws the cells as the grid shows them: titles and values on white, the header row in
// the button colour, the selected parameter row in bold blue, the picture of the block, and
// a grey line along the bottom and right of every cell. The value under an open editor is
// left to the editor.
class PropGridDelegate : public QStyledItemDelegate {
public:
    explicit PropGridDelegate(PropertyGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const int row = index.row();
        p->save();
        p->fillRect(r, row == PropGridModel::kHeaderRow ? option.palette.color(QPalette::Button)
                                                        : QColor(Qt::white));
        // Only a selected parameter row turns bold blue; a selected command or action row is drawn
        // like the rest.
        const bool selectedParam = row == grid_->selectedRow() && PropGridModel::paramOf(row) >= 0;
        QFont f = option.font;
        f.setBold(selectedParam);
        p->setFont(f);
        p->setPen(selectedParam ? kSelectedText : option.palette.color(QPalette::WindowText));
        const QVariant picture = index.data(Qt::DecorationRole);
        // Only the command row's value cell has a picture: centred across the cell and 2 px from
        // its top, which setRowHeights matches by making that row at least the picture's height
        // plus 4.
        if (picture.canConvert<QPixmap>() && !picture.isNull()) {
            const QPixmap pm = picture.value<QPixmap>();
            p->drawPixmap(r.left() + (r.width() - pm.width()) / 2, r.top() + 2, pm);
        } else if (index.column() == 0 ||
                   (row == PropGridModel::kActionRow && index.column() == 1)) {
            // Titles and the caption wrap; their rows are as tall as they need.
            p->drawText(r.adjusted(4, 0, -2, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                        index.data().toString());
        } else if (!(index.column() == 1 && selectedParam && grid_->activeEditor())) {
            // Reached for a one-line value; the selected parameter's value is not drawn while an
            // editor is shown over it. Width minus 6 matches the 4 px left and 2 px right insets.
            p->drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                    r.width() - 6));
        }
        // The table's own grid is switched off, so these two lines are the only rules between
        // cells.
        p->setPen(kGridLine);
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }

private:
    PropertyGrid* grid_;
};

// The description under the grid: a gradient from white down to silver.
class DescriptionPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(192, 192, 192));
        p.fillRect(rect(), g);
    }
};

}  // namespace

// Stacks the title, the table and the description, then creates the hidden editors over the table,
// and ends with an empty grid.
PropertyGrid::PropertyGrid(Diagram& d, ParamEditing& editing, GridServices services,
                           QWidget* parent)
    : QWidget(parent), d_(d), editing_(editing), services_(std::move(services)) {
    setObjectName(QStringLiteral("panelProp"));
    setMinimumWidth(96);
    auto* title = new QLabel(QStringLiteral("Свойства команды"));
    title->setObjectName(QStringLiteral("labPropTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setContentsMargins(4, 3, 4, 3);

    model_ = new PropGridModel(d_, this);
    gridProp_ = new QTableView;
    gridProp_->setObjectName(QStringLiteral("gridProp"));
    gridProp_->setModel(model_);
    gridProp_->setItemDelegate(new PropGridDelegate(this));
    gridProp_->horizontalHeader()->hide();
    gridProp_->verticalHeader()->hide();
    // Lets the header row keep the 6 px height that setRowHeights gives it.
    gridProp_->verticalHeader()->setMinimumSectionSize(1);
    gridProp_->setShowGrid(false);
    gridProp_->setSelectionMode(QAbstractItemView::SingleSelection);
    gridProp_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Values change only through the editors placed over the cells, never through the view's own
    // editing.
    gridProp_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridProp_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows differ in height (wrapped titles, the picture row), so scrolling goes by pixels rather
    // than by whole rows.
    gridProp_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    gridProp_->setFrameShape(QFrame::StyledPanel);
    // A value shortened in its cell is read whole as its tool tip, as in the other grids.
    widgets::showShortenedCellsWhole(*gridProp_);

    auto* descr = new DescriptionPanel;
    descr->setObjectName(QStringLiteral("PaintDescrProp"));
    descr->setMinimumHeight(84);
    labDescrProp_ = new QLabel;
    labDescrProp_->setObjectName(QStringLiteral("labDescrProp"));
    labDescrProp_->setWordWrap(true);
    labDescrProp_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* descrLayout = new QVBoxLayout(descr);
    descrLayout->setContentsMargins(6, 5, 6, 5);
    descrLayout->addWidget(labDescrProp_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(gridProp_, 1);
    layout->addWidget(descr);

    // The editors live over the grid's cells.
    QWidget* cells = gridProp_->viewport();
    // Parented to the viewport, whose coordinates are those of visualRect, so a cell's rectangle
    // can serve as an editor's geometry unchanged.
    edPar1_ = new QLineEdit(cells);
    edPar1_->setObjectName(QStringLiteral("edPar1"));
    edPar1_->setFrame(false);
    cbCommon_ = new QComboBox(cells);
    cbCommon_->setObjectName(QStringLiteral("cbCommon"));
    // The box is as narrow as its cell (its value shows whole in the cell's tool tip); its
    // list opens as wide as its items.
    widgets::openListWhole(*cbCommon_);
    cbDTFMChars_ = new QComboBox(cells);
    cbDTFMChars_->setObjectName(QStringLiteral("cbDTFMChars"));
    // Filled once; placeEditor finds a stored value by its text, and a value that is not among
    // these items leaves nothing chosen.
    cbDTFMChars_->addItems(endKeyItems());
    btnOpenFile_ = new QToolButton(cells);
    btnOpenFile_->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile_->setText(QStringLiteral("..."));
    btnOpenFile_->setToolTip(QStringLiteral("Выбрать аудиофайл"));
    // Clicking it leaves the line editor open.
    btnOpenFile_->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : {static_cast<QWidget*>(edPar1_), static_cast<QWidget*>(cbCommon_),
                       static_cast<QWidget*>(cbDTFMChars_), static_cast<QWidget*>(btnOpenFile_)}) {
        w->hide();
        // The filter reacts to each of these losing focus; see eventFilter.
        w->installEventFilter(this);
    }
    // Replaces the line editor's own context menu with the one built in lineEditorMenu.
    edPar1_->setContextMenuPolicy(Qt::CustomContextMenu);
    dateFormat_ = new TformDateFormat(this);

    // Fires only when the row really changes; selectRow covers choosing the current row again.
    connect(gridProp_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current.row()); });
    // A column resize moves the open editor with its cell.
    connect(gridProp_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { placeEditor(); });
    connect(edPar1_, &QLineEdit::returnPressed, this, &PropertyGrid::edPar1Enter);
    connect(edPar1_, &QWidget::customContextMenuRequested, this, &PropertyGrid::lineEditorMenu);
    connect(cbCommon_, &QComboBox::activated, this, &PropertyGrid::cbCommonChange);
    connect(cbDTFMChars_, &QComboBox::activated, this, &PropertyGrid::cbDTFMCharsChange);
    connect(btnOpenFile_, &QToolButton::clicked, this, &PropertyGrid::btnOpenFileClick);

    ShowCommandProps(-1);
}

PropertyGrid::~PropertyGrid() = default;

int PropertyGrid::currentBlock() const {
    return model_->block();
}

int PropertyGrid::selectedRow() const {
    // -1 when the table has no current index.
    return gridProp_->currentIndex().isValid() ? gridProp_->currentIndex().row() : -1;
}

// The first shown of the three editors. The file button is never returned, since it only
// accompanies the line editor.
QWidget* PropertyGrid::activeEditor() const {
    for (QWidget* w : {static_cast<QWidget*>(edPar1_), static_cast<QWidget*>(cbCommon_),
                       static_cast<QWidget*>(cbDTFMChars_)}) {
        if (!w->isHidden()) {
            return w;
        }
    }
    return nullptr;
}

// Begin and end blocks get the same empty grid as no block. Editors are hidden first so that none
// stays over a row of the previous block, and the login list is refreshed before the model resets,
// only for a voice-mail recording block.
void PropertyGrid::ShowCommandProps(int index) {
    hideEditors();
    const bool show = d_.validBlock(index) && d_.CmdArray[index].Opcode != opBegin &&
                      d_.CmdArray[index].Opcode != opEnd;
    if (show && d_.CmdArray[index].Opcode == opRecordVoiceMail) {
        FillLoginList();
    }
    model_->setBlock(show ? index : -1);
    labDescrProp_->clear();
    FitPropGridColumns();
    // Selecting the command row also sets the description to the caption and leaves no editor
    // shown.
    selectRow(PropGridModel::kCommandRow);
}

// Rows outside the model are ignored. Choosing the row already current raises no
// currentRowChanged, so rowChanged is called directly to refresh the description and the editor.
void PropertyGrid::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    if (gridProp_->currentIndex() == index) {
        rowChanged(row);
    } else {
        gridProp_->setCurrentIndex(index);
    }
}

// Text of a cell wrapped to `width`: the height it takes.
static int wrappedHeight(const QFont& font, int width, const QString& text) {
    // The 1000 px tall rectangle only bounds the layout; the height returned is that of the text
    // wrapped to the width, which is kept at least 1 px.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 1000), Qt::TextWordWrap, text)
        .height();
}

// Row heights: 6 px for the header; otherwise at least the font height plus 8, the wrapped bold
// title plus 8, and, by row, the picture plus 4, the wrapped caption plus 8, or the line editor's
// height plus 2 where the row has an editor. With a 16 px font, one-line rows are 24 px and a
// title wrapping to two 16 px lines gives 40 px.
void PropertyGrid::setRowHeights() {
    QFont bold = gridProp_->font();
    bold.setBold(true);
    const int text = fontMetrics().height() + 8;
    const int editor = edPar1_->sizeHint().height() + 2;
    // Minus 6 for the delegate's 4 px left and 2 px right insets, so measured wrapping matches
    // drawn wrapping.
    const int titleWidth = gridProp_->columnWidth(0) - 6;
    const int valueWidth = gridProp_->columnWidth(1) - 6;
    for (int row = 0; row < model_->rowCount(); ++row) {
        int h = text;
        if (row == PropGridModel::kHeaderRow) {
            h = 6;
        } else if (model_->hasBlock()) {
            const TCommand& c = d_.CmdArray[model_->block()];
            h = std::max(
                h, wrappedHeight(bold, titleWidth, model_->index(row, 0).data().toString()) + 8);
            if (row == PropGridModel::kCommandRow) {
                const QPixmap pm =
                    model_->data(model_->index(row, 1), Qt::DecorationRole).value<QPixmap>();
                h = std::max(h, pm.height() + 4);
            } else if (row == PropGridModel::kActionRow) {
                h = std::max(h, wrappedHeight(gridProp_->font(), valueWidth, c.Caption) + 8);
            } else if (rowEditor(c.Opcode, PropGridModel::paramOf(row)).kind != EditorKind::None) {
                h = std::max(h, editor);
            }
        }
        gridProp_->setRowHeight(row, h);
    }
}

// The title column takes its widest bold title plus 12, between kMinColumn and 11/20 of the
// viewport; the value column takes the rest. At 300 px with a 200 px title: min(212, 165) = 165,
// and the values get 135. When the rest would be under kMinColumn + 6, the title column gives way:
// at 80 px the first guess is 45, leaving 35 < 51, so the titles get 80 − 51 = 29 and the values
// 45.
void PropertyGrid::FitPropGridColumns() {
    const int width = gridProp_->viewport()->width();
    // Titles take what they need up to a little more than half; longer ones wrap.
    QFont bold = gridProp_->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int titles = kMinColumn;
    for (int row = 0; row < model_->rowCount(); ++row) {
        titles =
            std::max(titles, fm.horizontalAdvance(model_->index(row, 0).data().toString()) + 12);
    }
    int first = std::max(kMinColumn, std::min(titles, width * 11 / 20));
    int second = width - first;
    if (width - first < kMinColumn + 6) {
        first = std::max(0, width - kMinColumn - 6);
        second = kMinColumn;
    }
    gridProp_->setColumnWidth(0, first);
    // The value column never drops below kMinColumn, even when the two columns then exceed the
    // viewport.
    gridProp_->setColumnWidth(1, std::max(second, kMinColumn));
    // Wrapped heights depend on the column widths just set, so the rows are measured again
    // afterwards.
    setRowHeights();
}

void PropertyGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPropGridColumns();
    // The value cell has moved with the new widths and heights, so the editor follows it.
    placeEditor();
}

// placing_ stops the FocusOut caused by hiding a focused editor from queuing closeEditor. Focus
// goes back to the table only when an editor had it.
void PropertyGrid::hideEditors() {
    placing_ = true;
    const bool hadFocus = activeEditor() && activeEditor()->hasFocus();
    for (QWidget* w : {static_cast<QWidget*>(edPar1_), static_cast<QWidget*>(cbCommon_),
                       static_cast<QWidget*>(cbDTFMChars_), static_cast<QWidget*>(btnOpenFile_)}) {
        w->hide();
    }
    if (hadFocus) {
        gridProp_->setFocus();
    }
    placing_ = false;
}

// The description shows the parameter's hint on a parameter row and the block's caption on the
// other rows, and is empty without a block. The viewport is repainted so that the bold blue
// selection moves.
void PropertyGrid::rowChanged(int row) {
    labDescrProp_->clear();
    if (model_->hasBlock()) {
        const TCommand& c = d_.CmdArray[model_->block()];
        const int p = PropGridModel::paramOf(row);
        labDescrProp_->setText(p >= 0 ? c.Params[p].Hint : c.Caption);
    }
    placeEditor();
    gridProp_->viewport()->update();
}

// The editor comes from rowEditor for the block's type and parameter; rows without a parameter, or
// without a block, hide every editor.
void PropertyGrid::placeEditor() {
    const int row = selectedRow();
    const int p = PropGridModel::paramOf(row);
    if (!model_->hasBlock() || p < 0) {
        hideEditors();
        return;
    }
    const int block = model_->block();
    const TCommand& c = d_.CmdArray[block];
    const RowEditor kind = rowEditor(c.Opcode, p);
    QWidget* editor = nullptr;
    switch (kind.kind) {
        case EditorKind::None:
            break;
        case EditorKind::Line:
            editor = edPar1_;
            // The text is reloaded only when the editor was hidden or sat on another block or row,
            // so that text typed but not yet stored survives a resize or a reselection of the same
            // row.
            if (edPar1_->isHidden() || edPar1_->property("block").toInt() != block ||
                edPar1_->property("row").toInt() != row) {
                edPar1_->setText(c.Params[p].Value);
                edPar1_->setToolTip(c.Params[p].Value);
            }
            break;
        case EditorKind::EndKeyList:
            editor = cbDTFMChars_;
            // A value that is not among the items gives -1, and the list shows no choice.
            cbDTFMChars_->setCurrentIndex(endKeyItems().indexOf(c.Params[p].Value));
            break;
        default: {
            QStringList items;
            if (kind.kind == EditorKind::VariableList) {
                items = variableItems(d_);
            } else if (kind.kind == EditorKind::LabelList) {
                items = labelItems(d_);
            } else if (kind.kind == EditorKind::EventTypeList) {
                items = eventTypeItems();
            } else {
                // Every remaining list kind takes its items from loginItems, over the diagram and
                // the last list of logins fetched.
                items = loginItems(d_, logins_);
            }
            // Common lists are rebuilt from the diagram each time, so newly named variables and
            // labels appear.
            cbCommon_->clear();
            cbCommon_->addItems(items);
            cbCommon_->setCurrentIndex(listItemIndex(kind.kind, items, c.Params[p].Value));
            editor = cbCommon_;
            break;
        }
    }
    // The other widgets are hidden under placing_, so their losing focus here does not close the
    // editor being placed; the file button stays when the row has one.
    placing_ = true;
    for (QWidget* w : {static_cast<QWidget*>(edPar1_), static_cast<QWidget*>(cbCommon_),
                       static_cast<QWidget*>(cbDTFMChars_), static_cast<QWidget*>(btnOpenFile_)}) {
        if (w != editor && !(w == btnOpenFile_ && kind.fileButton)) {
            w->hide();
        }
    }
    placing_ = false;
    if (!editor) {
        return;
    }
    // One pixel off the bottom and right keeps the grid lines drawn by the delegate visible.
    QRect cell = gridProp_->visualRect(model_->index(row, 1)).adjusted(0, 0, -1, -1);
    // A row taller than the editor (a wrapped title) has the editor in its middle.
    const int natural = editor->sizeHint().height();
    // A row more than 2 px taller than the editor centres it: a 40 px row with a 22 px editor puts
    // it 9 px down, 22 px high.
    if (cell.height() > natural + 2) {
        cell =
            QRect(cell.left(), cell.top() + (cell.height() - natural) / 2, cell.width(), natural);
    }
    if (kind.fileButton) {
        // A square button as tall as the cell takes the cell's right end, and the editor is
        // shortened by its width.
        const int w = cell.height();
        btnOpenFile_->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
        btnOpenFile_->show();
        cell.setRight(cell.right() - w);
    }
    // The block and row are kept on the editor itself; the commit handlers read these rather than
    // the current selection, which may have moved by then.
    editor->setProperty("block", block);
    editor->setProperty("row", row);
    editor->setGeometry(cell);
    editor->show();
    editor->raise();
    if (!editor->hasFocus()) {
        editor->setFocus(Qt::OtherFocusReason);
    }
}

// Only FocusOut outside placing_ matters. The close is queued so that it runs once focus has
// settled, letting closeEditor see where focus went and whether a pop-up is open.
bool PropertyGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !placing_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A pop-up menu, a list's drop-down or another window (a message, a dialog) opened
        // over the editor leaves it open; moving to another control closes it unstored.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            watched != btnOpenFile_) {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->isHidden()) {
                QMetaObject::invokeMethod(this, &PropertyGrid::closeEditor, Qt::QueuedConnection);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Leaving an editor: it hides, unstored, and row 1 is selected. A pop-up open over it (its
// list, which takes the focus a moment after it opens) leaves it open.
void PropertyGrid::closeEditor() {
    // Nothing closes when focus has come back to the editor or one of its children, or a pop-up
    // such as a list's drop-down is open.
    QWidget* editor = activeEditor();
    if (!editor || editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()) ||
        QApplication::activePopupWidget()) {
        return;
    }
    // Read before hideEditors, which may move focus to the table.
    const QWidget* focus = QApplication::focusWidget();
    hideEditors();
    const int row = selectedRow();
    // A click on another row of the grid moves to that row instead.
    if (!(focus == gridProp_ && row != editor->property("row").toInt())) {
        selectRow(PropGridModel::kCommandRow);
    }
}

// The model repaints its parameter rows before the signal, so listeners see the grid already
// current.
void PropertyGrid::stored(int block) {
    model_->valuesChanged();
    emit valueStored(block);
}

// Without the service, or when it returns nothing, the previous list of logins stays.
void PropertyGrid::FillLoginList() {
    if (!services_.activeLogins) {
        return;
    }
    if (const auto logins = services_.activeLogins()) {
        logins_ = *logins;
    }
}

// Return commits the text through ParamEditing, and the editor shows the text that comes back
// whether or not it was stored. Selecting the command row then hides the editor, and focus goes to
// the table.
void PropertyGrid::edPar1Enter() {
    const int block = edPar1_->property("block").toInt();
    const int p = PropGridModel::paramOf(edPar1_->property("row").toInt());
    if (d_.validBlock(block) && p >= 0) {
        const ParamEditing::LineResult r = editing_.commitLine(block, p, edPar1_->text());
        edPar1_->setText(r.editorText);
        if (r.stored) {
            stored(block);
        }
    }
    selectRow(PropGridModel::kCommandRow);
    gridProp_->setFocus();
}

// An index of -1 stores nothing; the item's text and its position both go to ParamEditing.
void PropertyGrid::listChosen(QComboBox* list, int index) {
    const int block = list->property("block").toInt();
    const int p = PropGridModel::paramOf(list->property("row").toInt());
    if (d_.validBlock(block) && p >= 0 && index >= 0) {
        editing_.chooseListItem(block, p, list->itemText(index), index);
        stored(block);
    }
    selectRow(PropGridModel::kCommandRow);
}

void PropertyGrid::cbCommonChange(int index) {
    listChosen(cbCommon_, index);
    // After a common list, the canvas is asked for focus; after the end-key list, focus stays on
    // the table.
    emit canvasFocusWanted();
}

void PropertyGrid::cbDTFMCharsChange(int index) {
    listChosen(cbDTFMChars_, index);
    gridProp_->setFocus();
}

// The block comes from the line editor, not the selection. The console's service chooses the file
// when it is given, otherwise the audio dialog does; an empty answer (cancelled) leaves the editor
// open. Otherwise the command row is selected, closing the editor, before the file is stored.
void PropertyGrid::btnOpenFileClick() {
    const int block = edPar1_->property("block").toInt();
    const QString file = services_.chooseAudioFile ? services_.chooseAudioFile(edPar1_->text())
                                                   : dlgOpenAudio(window(), edPar1_->text());
    if (file.isEmpty()) {
        return;
    }
    selectRow(PropGridModel::kCommandRow);
    if (editing_.choosePromptFile(block, file)) {
        stored(block);
    }
}

// Nothing happens when ParamEditing does not take the file for that block.
void PropertyGrid::promptFileSaved(int block, const QString& path) {
    if (!editing_.choosePromptFile(block, path)) {
        return;
    }
    // An editor open on that prompt shows the new name.
    const int p = PropGridModel::paramOf(edPar1_->property("row").toInt());
    if (edPar1_->isVisible() && edPar1_->property("block").toInt() == block && p >= 0) {
        edPar1_->setText(d_.CmdArray[block].Params[p].Value);
    }
    stored(block);
}

void PropertyGrid::lineEditorMenu(const QPoint& pos) {
    const int block = edPar1_->property("block").toInt();
    const int p = PropGridModel::paramOf(edPar1_->property("row").toInt());
    if (!d_.validBlock(block) || p < 0) {
        return;
    }
    // The menu's items come from the row's LineMenu kind; an empty menu is never shown.
    QMenu menu(edPar1_);
    switch (rowEditor(d_.CmdArray[block].Opcode, p).menu) {
        case LineMenu::InsertVariable: {
            menu.setObjectName(QStringLiteral("popupInsVar"));
            QMenu* vars = menu.addMenu(QStringLiteral("Вставить переменную"));
            for (const QString& name : d_.VarNames) {
                // Blank variable names give no item.
                if (name.trimmed().isEmpty()) {
                    continue;
                }
                QString caption = name;
                // Doubling each & shows it literally instead of as a keyboard accelerator.
                caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
                vars->addAction(caption, this,
                                [this, name] { edPar1_->insert(variableReference(name)); });
            }
            break;
        }
        case LineMenu::AudioFile:
            menu.setObjectName(QStringLiteral("popupAudioFile"));
            // The sound editor item appears only when the console supplies that service.
            if (services_.openSoundEditor) {
                menu.addAction(QStringLiteral("Вызвать звуковой редактор"), this, [this, block] {
                    services_.openSoundEditor(block, edPar1_->text());
                });
            }
            break;
        case LineMenu::DateFormat:
            menu.setObjectName(QStringLiteral("popupDateFormat"));
            menu.addAction(QStringLiteral("Установить формат даты"), this,
                           &PropertyGrid::mnuDateFormatClick);
            break;
        case LineMenu::None:
            break;
    }
    if (!menu.isEmpty()) {
        menu.exec(edPar1_->mapToGlobal(pos));
    }
}

void PropertyGrid::mnuDateFormatClick() {
    const int block = edPar1_->property("block").toInt();
    // Editor text that gives no flags opens no dialog, and cancelling the dialog changes nothing.
    std::optional<uint32_t> flags = editing_.dateFlags(edPar1_->text());
    if (!flags || !dateFormat_->Execute(*flags)) {
        return;
    }
    // The flags as Execute leaves them are stored on the block and shown in the editor as a
    // decimal number.
    editing_.setDateFlags(block, *flags);
    edPar1_->setText(QString::number(*flags));
    stored(block);
}

}  // namespace flowchart::ui
