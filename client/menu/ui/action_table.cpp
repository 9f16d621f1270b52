/*
 * Shows and edits the actions of the menu editor's current level: a table of value rows through
 * ActionTableModel, a row count, the else and time-out entry kinds, and, for common menus, a
 * choice between the table and one single action. Every change goes to MenuEditor through
 * SetActionCount, chooseKind or setUseActionTable. When the editor refuses, the widget is set back
 * from the level; when it accepts, showLevel or showParamTexts redraws from the level. showLevel
 * sets filling_ while it writes the widgets, so their handlers do not send those values back. A
 * kind that has parameters opens the editParams callback beside its combo or cell.
 */
#include "action_table.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "action_rules.h"
#include "kind_list.h"
#include "stored_menu.h"
#include "widgets/shortened_cells.h"

namespace menu::ui {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The in-place editors of the value table: a line edit over the value and the note, the
// list of kinds over the action.
class CommandsDelegate : public QStyledItemDelegate {
public:
    CommandsDelegate(MenuEditor& editor, QObject* parent)
        : QStyledItemDelegate(parent), editor_(editor) {}

    // The kind column gets a combo of kinds, marked for the current level's type, or -1 without a
    // level. Committing on activated writes a choice at once rather than when the editor closes.
    // The other columns get the default line edit, capped at the stored value or note length.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() == ActionTableModel::ColKind) {
            auto* box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("cbCommandType"));
            fillKinds(box);
            const TMenuLevel* l = editor_.currentLevel();
            markKinds(box, l ? l->LevelType : -1);
            connect(box, &QComboBox::activated, box,
                    [self = self_, box] { emit self->commitData(box); });
            return box;
        }
        auto* edit =
            qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (edit) {
            edit->setObjectName(QStringLiteral("edCommand"));
            edit->setMaxLength(index.column() == ActionTableModel::ColValue
                                   ? storedaction::kValueChars
                                   : storedaction::kNoteChars);
        }
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The combo index is used as the kind number in both directions.
            box->setCurrentIndex(index.data(Qt::EditRole).toInt());
            box->setToolTip(box->currentText());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
        // The full text is shown as a tooltip, because a long value or note may not fit the cell.
        editor->setToolTip(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentIndex());
            setEditorData(editor, index);  // a refused kind shows the old one again
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    MenuEditor& editor_;
    CommandsDelegate* const self_ = this;  // commitData is emitted from a const method
};

}  // namespace

ActionTable::ActionTable(MenuEditor& editor, QWidget* parent) : QGroupBox(parent), editor_(editor) {
    setObjectName(QStringLiteral("gbActs"));
    model_ = new ActionTableModel(editor, this);

    rbActsEnable_ = new QRadioButton;
    rbActsEnable_->setObjectName(QStringLiteral("rbActsEnable"));
    labActsCount_ = new QLabel(u("Количество значений:"));
    edCommandCount_ = new QSpinBox;
    edCommandCount_->setObjectName(QStringLiteral("edCommandCount"));
    edCommandCount_->setRange(0, kMaxValueRows);
    // With keyboard tracking off, valueChanged fires once when a typed number is committed, not
    // for each digit, so the editor is not asked to resize the level at every keystroke.
    edCommandCount_->setKeyboardTracking(false);
    labActTable_ = new QLabel(u("Значения и действия:"));

    Commands_ = new QTableView;
    Commands_->setObjectName(QStringLiteral("Commands"));
    Commands_->setModel(model_);
    Commands_->setItemDelegate(new CommandsDelegate(editor, this));
    Commands_->verticalHeader()->hide();
    Commands_->verticalHeader()->setDefaultSectionSize(22);
    Commands_->setSelectionMode(QAbstractItemView::SingleSelection);
    Commands_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // One line to a row: a long note shows as much of itself as the cell holds.
    Commands_->setWordWrap(false);
    // CurrentChanged opens the editor as soon as a cell becomes current, so moving with the keys
    // starts editing without a click.
    Commands_->setEditTriggers(QAbstractItemView::CurrentChanged |
                               QAbstractItemView::SelectedClicked |
                               QAbstractItemView::DoubleClicked);
    Commands_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Commands_->horizontalHeader()->setStretchLastSection(true);
    // The kind column fits the longest kind name; the note takes what is left.
    int kindWidth = 215;
    for (int kind = 0; kind <= 16; ++kind) {
        kindWidth =
            std::max(kindWidth, Commands_->fontMetrics().horizontalAdvance(ActionName(kind)) + 12);
    }
    // No narrower than the titles "№" and "Значение" need in the current font.
    const int widths[] = {40, 66, kindWidth};
    for (int c = 0; c < 3; ++c) {
        Commands_->setColumnWidth(
            c, std::max(widths[c], Commands_->horizontalHeader()->sectionSizeHint(c)));
    }
    // This leaves room for six 22-pixel rows under the header, plus 4 pixels.
    Commands_->setMinimumHeight(6 * 22 + Commands_->horizontalHeader()->sizeHint().height() + 4);
    // Wide enough for every column and the title of the note's.
    int tableWidth = Commands_->horizontalHeader()->sectionSizeHint(ActionTableModel::ColNote) +
                     2 * Commands_->frameWidth() +
                     Commands_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < 3; ++c) {
        tableWidth += Commands_->columnWidth(c);
    }
    Commands_->setMinimumWidth(tableWidth);
    widgets::showShortenedCellsWhole(*Commands_);

    labElse_ =
        new QLabel(u("- если Абонент ввел значение, которого нет среди перечисленных выше:"));
    labElse_->setWordWrap(true);
    labElseAct_ = new QLabel(u("действие"));
    cbElse_ = new QComboBox;
    cbElse_->setObjectName(QStringLiteral("cbElse"));
    ElseParam_ = new QLabel;
    ElseParam_->setObjectName(QStringLiteral("ElseParam"));
    ElseParam_->setTextFormat(Qt::PlainText);  // names and files as typed
    auto* labTimeOut = new QLabel(u("- если вышло время ожидания ввода (тайм-аут):"));
    labTimeOut->setWordWrap(true);
    auto* labTimeOutAct = new QLabel(u("действие"));
    cbTimeOut_ = new QComboBox;
    cbTimeOut_->setObjectName(QStringLiteral("cbTimeOut"));
    TimeOutParam_ = new QLabel;
    TimeOutParam_->setObjectName(QStringLiteral("TimeOutParam"));
    TimeOutParam_->setTextFormat(Qt::PlainText);

    oneActLine_ = new QWidget;
    rbOneActEnable_ = new QRadioButton(u(" Выполнить действие"));
    rbOneActEnable_->setObjectName(QStringLiteral("rbOneActEnable"));
    cbOneAct_ = new QComboBox;
    cbOneAct_->setObjectName(QStringLiteral("cbOneAct"));
    labOneActParam_ = new QLabel;
    labOneActParam_->setObjectName(QStringLiteral("labOneActParam"));
    labOneActParam_->setTextFormat(Qt::PlainText);
    auto* oneLayout = new QHBoxLayout(oneActLine_);
    oneLayout->setContentsMargins(8, 0, 0, 0);
    oneLayout->addWidget(rbOneActEnable_);
    oneLayout->addWidget(cbOneAct_);
    oneLayout->addWidget(labOneActParam_, 1);

    // The choices' long captions are never squeezed: the group widens instead.
    for (QRadioButton* radio : {rbActsEnable_, rbOneActEnable_}) {
        radio->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    // The two choices are grouped so that checking one unchecks the other.
    auto* choice = new QButtonGroup(this);
    choice->addButton(rbActsEnable_);
    choice->addButton(rbOneActEnable_);

    // Each combo is filled with the kinds once; showLevel marks which of them fit each level.
    for (QComboBox* box : {cbElse_, cbTimeOut_, cbOneAct_}) {
        fillKinds(box);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }

    auto* count = new QHBoxLayout;
    count->addWidget(labActsCount_);
    count->addWidget(edCommandCount_);
    count->addStretch();
    auto* entries = new QGridLayout;
    entries->addWidget(labElse_, 0, 0, 1, 3);
    entries->addWidget(labElseAct_, 1, 0);
    entries->addWidget(cbElse_, 1, 1);
    entries->addWidget(ElseParam_, 1, 2);
    entries->addWidget(labTimeOut, 2, 0, 1, 3);
    entries->addWidget(labTimeOutAct, 3, 0);
    entries->addWidget(cbTimeOut_, 3, 1);
    entries->addWidget(TimeOutParam_, 3, 2);
    entries->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbActsEnable_);
    layout->addLayout(count);
    layout->addWidget(labActTable_);
    layout->addWidget(Commands_);
    layout->addLayout(entries);

    connect(edCommandCount_, &QSpinBox::valueChanged, this, &ActionTable::countChanged);
    // -2 stands for no current level, and chooseEntryKind ignores it.
    connect(cbElse_, &QComboBox::activated, this, [this] {
        const TMenuLevel* l = editor_.currentLevel();
        chooseEntryKind(cbElse_, l ? l->elseIndex() : -2);
    });
    connect(cbTimeOut_, &QComboBox::activated, this, [this] {
        const TMenuLevel* l = editor_.currentLevel();
        chooseEntryKind(cbTimeOut_, l ? l->timeOutIndex() : -2);
    });
    // kOneAction addresses the level's single action rather than a table action.
    connect(cbOneAct_, &QComboBox::activated, this,
            [this] { chooseEntryKind(cbOneAct_, kOneAction); });
    connect(rbActsEnable_, &QRadioButton::clicked, this, &ActionTable::choiceClicked);
    connect(rbOneActEnable_, &QRadioButton::clicked, this, &ActionTable::choiceClicked);
    connect(Commands_, &QTableView::pressed, this, &ActionTable::commandsClick);
    connect(model_, &ActionTableModel::kindChosen, this, &ActionTable::kindChosen);
    connect(Commands_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                model_->setCurrentCell(current.row(), current.column());
            });
}

void ActionTable::showLevel() {
    // While filling_ is set, countChanged, choiceClicked and chooseEntryKind return at once
    // instead of sending the shown values back to the editor.
    filling_ = true;
    const TMenuLevel* l = editor_.currentLevel();
    const int type = l ? l->LevelType : -1;
    const bool common = type == mlCommonMenu;
    const bool mailbox = type == mlVoiceMailBox;
    model_->setEnabled(!mailbox);
    model_->refresh();
    // The value rows are the actions besides the two entry actions: a level with 5 actions shows
    // 3, and a level with fewer than 2 shows 0.
    edCommandCount_->setValue(l ? std::max(0, l->ActionCount - 2) : 0);
    for (QComboBox* box : {cbElse_, cbTimeOut_, cbOneAct_}) {
        markKinds(box, type);
    }
    cbOneAct_->setCurrentIndex(l ? l->OneAction.Kind : 0);
    // Without both entry actions, the entry combos show kind 0.
    cbElse_->setCurrentIndex(l && l->ActionCount >= 2 ? l->Actions[l->elseIndex()].Kind : 0);
    cbTimeOut_->setCurrentIndex(l && l->ActionCount >= 2 ? l->Actions[l->timeOutIndex()].Kind : 0);
    rbActsEnable_->setVisible(common);
    oneActLine_->setVisible(common);
    // Only a common menu offers the choice; every other level type always uses the table.
    const bool table = !common || (l && l->UseActionTable != 0);
    rbActsEnable_->setChecked(table);
    rbOneActEnable_->setChecked(!table);
    // For a common menu, the table can be chosen only when the level takes input.
    rbActsEnable_->setEnabled(!common || !l || l->InputEnabled != 0);
    // A mailbox level reads the mailbox number up to its end key: no rows, no else entry.
    for (QWidget* w : std::initializer_list<QWidget*>{labActsCount_, edCommandCount_, labActTable_,
                                                      Commands_, labElse_, labElseAct_, cbElse_}) {
        w->setEnabled(l && !mailbox && table);
    }
    // The time-out entry stays editable on a mailbox level too, as long as the table is in use.
    for (QWidget* w : std::initializer_list<QWidget*>{cbTimeOut_, ElseParam_, TimeOutParam_}) {
        w->setEnabled(l && table);
    }
    cbOneAct_->setEnabled(l && !table);
    labOneActParam_->setEnabled(l && !table);
    showParamTexts();
    filling_ = false;
}

void ActionTable::showParamTexts() {
    const TMenuLevel* l = editor_.currentLevel();
    const MenuTree& tree = editor_.tree();
    const bool entries = l && l->ActionCount >= 2;
    labOneActParam_->setText(l ? actionParamText(tree, l->OneAction) : QString());
    ElseParam_->setText(entries ? actionParamText(tree, l->Actions[l->elseIndex()]) : QString());
    TimeOutParam_->setText(entries ? actionParamText(tree, l->Actions[l->timeOutIndex()])
                                   : QString());
    model_->refresh();
}

void ActionTable::countChanged(int count) {
    if (filling_) {
        return;
    }
    const TMenuLevel* l = editor_.currentLevel();
    if (!l) {
        return;
    }
    // If the editor refuses the count, the spin box is set back from the level with its signals
    // blocked, so that this handler is not entered again.
    if (!editor_.SetActionCount(count)) {
        const QSignalBlocker block(edCommandCount_);
        edCommandCount_->setValue(std::max(0, editor_.currentLevel()->ActionCount - 2));
        return;
    }
    // The rows and entry actions move with the count, so the whole level is redrawn.
    showLevel();
}

void ActionTable::chooseEntryKind(QComboBox* box, int entry) {
    if (filling_ || entry == -2) {
        return;
    }
    const int kind = box->currentIndex();
    const KindChoice choice = editor_.chooseKind(entry, kind);
    const TMenuLevel* l = editor_.currentLevel();
    const TCMD* a = l ? editor_.action(l->NodeId, entry) : nullptr;
    // A refused kind puts the action's kind back in the combo, or 0 when the editor finds no such
    // action.
    if (choice == KindChoice::Refused) {
        box->setCurrentIndex(a ? a->Kind : 0);
        return;
    }
    showParamTexts();
    // A kind with parameters opens their editor right away, 6 pixels to the right of the combo.
    if (kindHasParams(kind) && editParams) {
        editParams(entry, box->mapToGlobal(QPoint(box->width() + 6, 0)));
    }
}

QPoint ActionTable::cellCorner(int row) const {
    // This is the global point 4 pixels right of and 2 pixels below the kind cell's top-right
    // corner, where the parameter editor opens.
    const QRect cell = Commands_->visualRect(model_->index(row, ActionTableModel::ColKind));
    return Commands_->viewport()->mapToGlobal(cell.topRight() + QPoint(4, 2));
}

void ActionTable::commandsClick(const QModelIndex& index) {
    const TMenuLevel* l = editor_.currentLevel();
    // Only the kind cell of a value row reacts. Fewer than 3 actions means there are no value
    // rows, and rows from ActionCount - 2 on are ignored: with 5 actions, only rows 0 to 2 react.
    if (!l || l->ActionCount < 3 || index.column() != ActionTableModel::ColKind ||
        index.row() >= l->ActionCount - 2) {
        return;
    }
    if (kindHasParams(l->Actions[index.row()].Kind) && editParams) {
        editParams(index.row(), cellCorner(index.row()));
    }
}

void ActionTable::kindChosen(int row) {
    const TMenuLevel* l = editor_.currentLevel();
    // The model reports a kind set in a row, and the same row bounds apply as for a click.
    if (l && row < l->ActionCount - 2 && kindHasParams(l->Actions[row].Kind) && editParams) {
        editParams(row, cellCorner(row));
    }
}

void ActionTable::choiceClicked() {
    if (filling_) {
        return;
    }
    // The editor is told the choice first, then the level is redrawn so that the enabled widgets
    // follow the choice.
    editor_.setUseActionTable(rbActsEnable_->isChecked());
    showLevel();
}

}  // namespace menu::ui
