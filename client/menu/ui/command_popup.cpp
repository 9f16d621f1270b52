/*
 * Edits an action's parameters in a pop-up made of a gradient title strip, a flash check box shown
 * for dial actions, and a two-column grid of names and values that CommandParamsModel draws from a
 * CommandParams copy. Popup builds that copy from the tree, the level and the action, points the
 * model at it, sizes the grid in layoutFor and shows itself at the given screen point.
 * ParamDelegate opens a drop-down or a line edit over a value cell, writes the result into the
 * copy and then calls changed() to repaint. Any hide, whether by Esc or by a click outside the
 * Qt::Popup, goes through hideEvent, which commits an open edit, takes the finished action, drops
 * the copy and hands the action to the done callback.
 */
#include "command_popup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/fitted_message_box.h"
#include "widgets/list_width.h"
#include "widgets/on_screen.h"
#include "widgets/plain_tool_tip.h"
#include "widgets/shortened_cells.h"

namespace menu::ui {

namespace {

// The least sizes; the font and the texts may need more.
constexpr int kWidth = 270;
// The least row height: rows get kRowHeight + 1 and the column header kRowHeight + 2.
constexpr int kRowHeight = 19;
// The least width of the name column in layoutFor, before the header and content hints may widen
// it.
constexpr int kNameColumn = 90;

// Decodes a UTF-8 literal, so the Cyrillic texts written in the source reach Qt whole.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The title strip: white to silver, "Параметры действия" centred in bold.
class TitleStrip : public QWidget {
public:
    // The height is 22 px or the bold font's height plus 6, whichever is larger; a bold font 20 px
    // high gives 26.
    TitleStrip() {
        setObjectName(QStringLiteral("Paint"));
        QFont bold = font();
        bold.setBold(true);
        setFixedHeight(std::max(22, QFontMetrics(bold).height() + 6));
    }

protected:
    // The gradient runs from white at the top to silver (192,192,192) at the bottom, and the title
    // is drawn in the palette's Highlight colour.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(192, 192, 192));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::Highlight));
        p.drawText(rect(), Qt::AlignCenter, u("Параметры действия"));
    }
};

}  // namespace

// ---- The grid's model.

void CommandParamsModel::setParams(CommandParams* params) {
    // A reset makes views drop any index into the previous parameters; the model only points at
    // them and never frees them.
    beginResetModel();
    params_ = params;
    endResetModel();
}

// One edit can change how other cells show (the flash box, for one, changes the number cell), so
// every cell of both columns is reported; an empty grid emits nothing, since its last index would
// be invalid.
void CommandParamsModel::changed() {
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    }
}

int CommandParamsModel::rowCount(const QModelIndex& parent) const {
    // With no parameters set the grid has no rows; a table has no children, so a valid parent also
    // gets zero.
    return parent.isValid() || !params_ ? 0 : params_->rowCount();
}

int CommandParamsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant CommandParamsModel::data(const QModelIndex& index, int role) const {
    if (!params_ || !index.isValid()) {
        return {};
    }
    const int slot = index.row();
    const bool disabled = params_->rowDisabled(slot);
    const bool name = index.column() == 0;
    switch (role) {
        case Qt::DisplayRole:
            return name ? params_->nameOf(slot) : params_->cellText(slot);
        case Qt::ToolTipRole:
            // Carriage returns in a name's hint become newlines so the tool tip breaks its lines;
            // the value cell's tip shows the full value, which the cell itself may show shortened.
            return name ? params_->hintOf(slot).replace(QChar(13), QLatin1Char('\n'))
                        : widgets::plainToolTip(params_->edited().Params[slot].Value);
        case Qt::BackgroundRole:
            // Name cells get a pale cyan background (240,255,255); value cells keep the view's
            // default.
            return name ? QVariant(QColor(240, 255, 255)) : QVariant();
        case Qt::ForegroundRole:
            // Disabled rows are grey in both columns, which overrides the blue of the names.
            if (disabled) {
                return QPalette().color(QPalette::Disabled, QPalette::Text);
            }
            return name ? QVariant(QColor(Qt::blue)) : QVariant();
        default:
            return {};
    }
}

QVariant CommandParamsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return section == 0 ? u("Параметр") : u("Значение");
    }
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

Qt::ItemFlags CommandParamsModel::flags(const QModelIndex& index) const {
    // A disabled row gets no flags, so it can be neither selected nor edited.
    if (!params_ || !index.isValid() || params_->rowDisabled(index.row())) {
        return Qt::NoItemFlags;
    }
    if (index.column() == 0) {
        return Qt::ItemIsEnabled;
    }
    // Only the value column is selectable and editable; names are just enabled.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---- The in-place editors: a drop-down list or a line edit over the value cell.

namespace {

// Chooses the in-place editor per row from editorOf and writes its result back through the model's
// CommandParams, not through setData.
class ParamDelegate : public QStyledItemDelegate {
public:
    ParamDelegate(CommandParamsModel* model, const TformCommand::Lists* lists,
                  std::function<void(const QString&)> error, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), lists_(lists), error_(std::move(error)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        CommandParams* p = model_->params();
        const int slot = index.row();
        // Only value cells get an editor, and only while parameters are set.
        if (!p || index.column() != 1) {
            return nullptr;
        }
        switch (p->editorOf(slot)) {
            case CommandParams::Editor::MenuList:
            case CommandParams::Editor::List: {
                auto* box = new QComboBox(parent);
                box->setObjectName(QStringLiteral("ComboBox"));
                // current stays −1 unless choices reports a matching item, which leaves the box
                // with nothing chosen.
                int current = -1;
                const auto choices =
                    p->choices(slot, lists_->logins, lists_->subroutines, &current);
                for (const auto& c : choices) {
                    box->addItem(c.text, c.value);
                }
                box->setCurrentIndex(current);
                box->setToolTip(p->edited().Params[slot].Value);
                // In a column the screen has narrowed, a name is shown shortened: it is
                // read whole on hovering the box or its item.
                widgets::openListWhole(*box);
                // activated fires only on the user's pick, not on the setCurrentIndex above, so
                // opening the box changes nothing. The choice is written into the parameters at
                // once; a refusal that carries a text is shown through the error callback.
                connect(box, &QComboBox::activated, box, [this, box, slot](int i) {
                    CommandParams* params = model_->params();
                    QString refusal;
                    if (params &&
                        !params->choose(slot, {box->itemText(i), box->itemData(i).toString()},
                                        &refusal) &&
                        !refusal.isEmpty()) {
                        error_(refusal);
                    }
                    // The grid is repainted even after a refusal, so the cells show whatever the
                    // parameters now hold.
                    model_->changed();
                });
                return box;
            }
            case CommandParams::Editor::Text:
            case CommandParams::Editor::Digits: {
                auto* edit = new QLineEdit(parent);
                edit->setObjectName(QStringLiteral("Edit"));
                // Without a frame the edit sits flush inside the cell.
                edit->setFrame(false);
                edit->setMaxLength(kParamChars);
                if (p->editorOf(slot) == CommandParams::Editor::Digits) {
                    // The pattern accepts only the digits 0 to 9, and the empty text because of
                    // the star.
                    edit->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(QStringLiteral("[0-9]*")), edit));
                }
                edit->setToolTip(p->edited().Params[slot].Value);
                return edit;
            }
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // Only line edits are loaded here, since a drop-down was filled when it was created;
            // the edit starts from editText, which may differ from the cellText the cell shows.
            edit->setText(model_->params()->editText(index.row()));
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // Only a line edit commits here; a drop-down's choice was already written when it was
            // picked. The model argument goes unused because writes go through the parameters.
            model_->params()->commitEdit(index.row(), edit->text());
            model_->changed();
        }
    }

    // "Номер" with the flash ticked: the edit starts right of the "F" the cell keeps showing.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        // A line edit is shifted 2 px right; for the dial number with the flash on it moves
        // further by the width of "F" plus 2, so an "F" 7 px wide gives an 11 px shift. A
        // drop-down covers the whole cell.
        QRect r = option.rect;
        const CommandParams* p = model_->params();
        if (qobject_cast<QLineEdit*>(editor)) {
            int shift = 2;
            if (p && p->edited().Kind == akDial && index.row() == dpNumber && p->useFlash()) {
                shift += option.fontMetrics.horizontalAdvance(QLatin1Char('F')) + 2;
            }
            r.setLeft(r.left() + shift);
        }
        editor->setGeometry(r);
    }

private:
    static constexpr int kParamChars = 100;
    CommandParamsModel* model_;
    const TformCommand::Lists* lists_;
    std::function<void(const QString&)> error_;
};

}  // namespace

// ---- The pop-up.

TformCommand::TformCommand(QWidget* parent) : QWidget(parent, Qt::Popup) {
    setObjectName(QStringLiteral("formCommand"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window colour only paints because autoFillBackground is set above.
    pal.setColor(QPalette::Window, QColor(135, 206, 235));  // sky blue
    setPalette(pal);

    title_ = new TitleStrip;
    cbUseFlash_ = new QCheckBox(u("Внутренний номер АТС"));
    cbUseFlash_->setObjectName(QStringLiteral("cbUseFlash"));
    model_ = new CommandParamsModel(this);
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setModel(model_);
    grid_->setItemDelegate(new ParamDelegate(
        model_, &lists_, [this](const QString& text) { showError(text); }, this));
    grid_->verticalHeader()->hide();
    // Rows as high as the font and the cell editors need, never below the least height.
    const int editorHeight =
        std::max(QComboBox().sizeHint().height(), QLineEdit().sizeHint().height());
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight + 1);
    grid_->verticalHeader()->setDefaultSectionSize(std::max(kRowHeight + 1, editorHeight));
    grid_->horizontalHeader()->setMinimumHeight(kRowHeight + 2);
    // Column widths are fixed and come only from layoutFor; the last column stretches over
    // whatever width is left.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // No scroll bars are needed because layoutFor makes the grid as large as all its rows.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With CurrentChanged among the triggers, moving onto a value cell opens its editor at once.
    grid_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::DoubleClicked);
    widgets::showShortenedCellsWhole(*grid_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // The window takes its layout's size, so the fixed grid size set in layoutFor decides how
    // large the pop-up is.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // as large as the grid's rows need
    layout->addWidget(title_);
    layout->addWidget(cbUseFlash_);
    layout->addWidget(grid_);

    connect(cbUseFlash_, &QCheckBox::toggled, this, [this](bool on) {
        // Popup sets this box with its signals blocked, so only the user's toggles reach this
        // handler.
        if (params_) {
            params_->setUseFlash(on);
            model_->changed();
        }
    });
}

TformCommand::~TformCommand() = default;

void TformCommand::showError(const QString& text) {
    if (errorBox) {
        errorBox(text);
    } else {
        widgets::FittedMessageBox box(QMessageBox::Critical, u("Ошибка!"),
                                      widgets::screenText(text), QMessageBox::Ok, this);
        box.exec();
    }
}

// The names column is the widest of kNameColumn, its header and its cells; the values column is
// the widest of its header, its cells and each drop-down's list. With frame 2 the inner width is
// 270 − 8 − 2 = 260. If names plus values come to 210, the grid is max(260, 210) + 2 = 262 wide.
// If they come to 2000 on a screen 1920 wide, the room is 1910 and the grid is 1912 wide.
void TformCommand::layoutFor(int kind, QPoint at) {
    cbUseFlash_->setVisible(kind == akDial);
    // Every row and the whole of both columns show, within the width of the screen the
    // pop-up opens on: the grid never scrolls, and a value wider than the screen leaves it is
    // shown shortened ("…"), whole as its tool tip.
    const QAbstractItemView* view = grid_;  // the table's own size hints are protected
    const int names = std::max(
        {kNameColumn, grid_->horizontalHeader()->sectionSizeHint(0), view->sizeHintForColumn(0)});
    int values =
        std::max(grid_->horizontalHeader()->sectionSizeHint(1), view->sizeHintForColumn(1));
    // A value chosen from a list may be any of its texts: the column shows the widest
    // whole, in the list's editor as in the cell.
    for (int slot = 0; slot < model_->rowCount(); ++slot) {
        // Popup calls this only after setParams, so params_ is set whenever there are rows.
        const CommandParams::Editor editor = params_->editorOf(slot);
        if (editor != CommandParams::Editor::List && editor != CommandParams::Editor::MenuList) {
            continue;
        }
        // A throwaway box sized to its contents measures the widest text as the editor would show
        // it; one pixel more leaves room for the grid line.
        QComboBox box;
        box.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const auto& c : params_->choices(slot, lists_.logins, lists_.subroutines, nullptr)) {
            box.addItem(c.text);
        }
        values = std::max(values, box.sizeHint().width() + (grid_->showGrid() ? 1 : 0));
    }
    grid_->setColumnWidth(0, names);
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * grid_->frameWidth();
    const int inner = kWidth - margins.left() - margins.right() - frame;
    // The screen is the one under the opening point, or the pop-up's own screen when that point
    // lies on none.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) {
        screen = this->screen();
    }
    const int room = screen->availableGeometry().width() - margins.left() - margins.right() - frame;
    grid_->setFixedWidth(std::max(inner, std::min(names + values, room)) + frame);
    const QHeaderView* header = grid_->horizontalHeader();
    // The height is the header (at least its minimum height), plus every row, plus the frame, so
    // no row is ever hidden.
    int height = std::max(header->sizeHint().height(), header->minimumHeight()) + frame;
    for (int row = 0; row < model_->rowCount(); ++row) {
        height += grid_->rowHeight(row);
    }
    grid_->setFixedHeight(height);
    // Applies the new grid size to the window before Popup moves and shows it.
    adjustSize();
}

void TformCommand::Popup(const MenuTree& tree, TNodeId levelNode, const TCMD& action, Lists lists,
                         QPoint at, Done done) {
    lists_ = std::move(lists);
    done_ = std::move(done);
    // All edits go to this copy; the action passed in is only read.
    params_ = std::make_unique<CommandParams>(tree, levelNode, action);
    {
        const QSignalBlocker block(cbUseFlash_);
        // Blocking the signals keeps this initial state from reaching the toggle handler.
        cbUseFlash_->setChecked(params_->useFlash());
    }
    model_->setParams(params_.get());
    // The size is settled before moving and showing, so keepOnScreen works with the final size.
    layoutFor(action.Kind, at);
    move(at);
    show();
    widgets::keepOnScreen(this);
    raise();
    activateWindow();
    // The first value cell is selected without opening its editor; the grid takes the focus.
    const auto triggers = grid_->editTriggers();
    // Because CurrentChanged is a trigger, setting the current cell would open its editor;
    // triggers are switched off for that one call and then restored.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setCurrentIndex(model_->index(0, 1));
    grid_->setEditTriggers(triggers);
    grid_->setFocus();
}

void TformCommand::keyPressEvent(QKeyEvent* event) {
    // Esc only hides the pop-up, so it ends up in hideEvent and keeps the edits like any other way
    // of closing.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TformCommand::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide with nothing open, such as a second hide, does nothing.
    if (!params_) {
        return;
    }
    // An edit still open is committed as on leaving it.
    grid_->setCurrentIndex(QModelIndex());
    // The finished action is taken before the copy it comes from is freed.
    const TCMD edited = params_->finished();
    // The callback moves to a local and the member is cleared first, so the callback may call
    // Popup again without the new callback being lost.
    Done done = std::move(done_);
    done_ = nullptr;
    model_->setParams(nullptr);
    params_.reset();
    if (done) {
        done(edited);
    }
}

}  // namespace menu::ui
