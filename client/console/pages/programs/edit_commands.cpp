/*
 * Builds the Edit menu items, the "Программы" menu's check and compile items and the tool-bar
 * buttons once, keeping every action in one list found by object name. Each action runs a handler
 * that asks which sheet of the programs page shows and hands the command to the menu tree editor
 * or to the flowchart editor, doing nothing on other sheets. update recomputes which actions show
 * and are enabled; it runs on construction, when either editor reports a change, when the sheet
 * tab changes and when the Edit menu is about to open. Its order matters: a blanket pass first,
 * then the Delete item, then the state of the shown editor.
 */
#include "edit_commands.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>

#include "console_session.h"
#include "flowchart/ui/flowchart_editor.h"
#include "menu_sheet.h"
#include "menu_tree_editor.h"
#include "page_host.h"
#include "programs_page.h"

using flowchart::InsertCommand;

namespace {

// Which picture drawn() paints; Undo and Redo share one arrow, Redo drawn mirrored.
enum class Glyph { Undo, Redo, Check };

// Tool-bar pictures drawn in code: a bent arrow back or forward, a green tick.
QIcon drawn(Glyph glyph) {
    // A 16 by 16 pixmap filled transparent, so only the strokes show on the tool bar.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (glyph == Glyph::Check) {
        p.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        return QIcon(pm);
    }
    if (glyph == Glyph::Redo) {
        // Translating by 16 and then scaling x by -1 maps each x to 16 - x, so the undo arrow
        // comes out mirrored.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    const QColor blue(0x1F, 0x5F, 0xB4);
    QPainterPath bend;
    bend.moveTo(4.5, 6.5);
    bend.lineTo(9, 6.5);
    // The curve carries the shaft out to the right and round to the lower line, giving the arrow
    // its turn back.
    bend.cubicTo(15, 6.5, 15, 13.5, 9, 13.5);
    bend.lineTo(6, 13.5);
    p.setPen(QPen(blue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bend);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    // The arrowhead is a filled triangle whose tip points left, at the upper end of the shaft.
    p.drawPolygon(QPolygonF({QPointF(1, 6.5), QPointF(6, 2), QPointF(6, 11)}));
    return QIcon(pm);
}

}  // namespace

// Parented to the page, so the commands go when the page is deleted. With no Edit menu from the
// host, none of the Edit commands exist and action() returns null for them.
ProgramEditCommands::ProgramEditCommands(PageHost& host, ProgramsPage& page)
    : QObject(&page), host_(host), page_(page), edit_(host.editMenu()) {
    if (edit_) {
        add(edit_, "mnuUnDo", QStringLiteral("Отменить изменение"), [this] {
            mnuUnDoClick();
        })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        add(edit_, "mnuReDo", QStringLiteral("Вернуть изменение"), [this] {
            mnuReDoClick();
        })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        add(edit_, "mnuRename", QStringLiteral("Переименовать"), [this] {
            if (onMenus()) {
                page_.menuSheet()->editor()->RenameMenu();
            }
        })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        edit_->addSeparator();
        add(edit_, "mnuCopy", QStringLiteral("Копировать"), [this] {
            mnuCopyClick();
        })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        add(edit_, "mnuCut", QStringLiteral("Вырезать"), [this] {
            mnuCutClick();
        })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
        add(edit_, "mnuDelete", QStringLiteral("Удалить"), [this] { mnuDeleteClick(); });
        add(edit_, "mnuInsert", QStringLiteral("Вставить"), insert(InsertCommand::Below))
            ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
        add(edit_, "mnuInsertUp", QStringLiteral("Вставить выше"), insert(InsertCommand::Above));
        // The branch submenus' own actions go into all_ too, so update() can show or hide a whole
        // submenu by its object name.
        upBranches_ = edit_->addMenu(QStringLiteral("Вставить выше"));
        upBranches_->menuAction()->setObjectName(QStringLiteral("mnuInsertUpBranch"));
        all_ << upBranches_->menuAction();
        add(upBranches_, "mnuInsertUpYes", QStringLiteral("Ветвь \"Да\""),
            insert(InsertCommand::AboveYes));
        add(upBranches_, "mnuInsertUpNo", QStringLiteral("Ветвь \"Нет\""),
            insert(InsertCommand::AboveNo));
        downBranches_ = edit_->addMenu(QStringLiteral("Вставить ниже"));
        downBranches_->menuAction()->setObjectName(QStringLiteral("mnuInsertDownBranch"));
        all_ << downBranches_->menuAction();
        add(downBranches_, "mnuInsertDownYes", QStringLiteral("Ветвь \"Да\""),
            insert(InsertCommand::BelowYes));
        add(downBranches_, "mnuInsertDownNo", QStringLiteral("Ветвь \"Нет\""),
            insert(InsertCommand::BelowNo));
        // The Edit menu opening is the last moment to bring it up to date.
        connect(edit_, &QMenu::aboutToShow, this, &ProgramEditCommands::update);
    }
    // The programs menu and tool bar are optional; where the host gives none, their commands are
    // not created.
    if (QMenu* programs = host.viewMenuGroup(TViewKind::Programs)) {
        add(programs, "mnuCheckError", QStringLiteral("Проверить на ошибки"),
            [this] { toolbutCheckPrgClick(); });
        // The tree's "Скомпилировать" from the menu.
        add(programs, "mnuCompile", QStringLiteral("Компиляция..."), [this] {
            if (onMenus()) {
                page_.menuSheet()->action(QStringLiteral("toolbutSaveTree"))->trigger();
            }
        });
    }
    if (QToolBar* bar = host.viewToolBar(TViewKind::Programs)) {
        const auto button = [&](const char* name, Glyph glyph, const QString& hint,
                                std::function<void()> run) {
            // A null menu parents the action to this object; the tool bar only shows it.
            QAction* a = add(nullptr, name, hint, std::move(run));
            a->setIcon(drawn(glyph));
            a->setToolTip(hint);
            bar->addAction(a);
        };
        button("toolbutCheckPrg", Glyph::Check, QStringLiteral("Проверить алгоритм на ошибки"),
               [this] { toolbutCheckPrgClick(); });
        button("toolbutUnDo", Glyph::Undo, QStringLiteral("Отменить изменение"),
               [this] { mnuUnDoClick(); });
        button("toolbutReDo", Glyph::Redo, QStringLiteral("Вернуть изменение"),
               [this] { mnuReDoClick(); });
    }
    // Both editors and the sheet tabs drive update(), and the first call sets the states before
    // anything is shown.
    flowchart::ui::FlowchartEditor* editor = page_.constructor();
    connect(editor, &flowchart::ui::FlowchartEditor::commandsChanged, this,
            &ProgramEditCommands::update);
    connect(page_.menuSheet(), &MenuSheet::commandsChanged, this, &ProgramEditCommands::update);
    connect(page_.sheets(), &QTabWidget::currentChanged, this, &ProgramEditCommands::update);
    update();
}

QAction* ProgramEditCommands::add(QMenu* menu, const char* name, const QString& text,
                                  std::function<void()> run) {
    // Actions in a menu are owned by that menu, the others by this object.
    auto* a = new QAction(text, menu ? static_cast<QObject*>(menu) : this);
    a->setObjectName(QString::fromLatin1(name));
    // With this as the context object, the connection ends when this object is destroyed.
    connect(a, &QAction::triggered, this, std::move(run));
    if (menu) {
        menu->addAction(a);
    }
    // Every action, menu items and buttons alike, is recorded so action() and update() can find it
    // by name.
    all_ << a;
    return a;
}

QAction* ProgramEditCommands::action(const QString& name) const {
    // A linear search by object name; the first match wins, and the names given here are distinct.
    for (QAction* a : all_) {
        if (a->objectName() == name) {
            return a;
        }
    }
    return nullptr;
}

bool ProgramEditCommands::editing() const {
    const int sheet = page_.sheets()->currentIndex();
    // Page visibility counts too, so while another page shows, neither editor sheet counts as
    // being edited.
    return page_.isVisible() &&
           (sheet == ProgramsPage::SheetMenus || sheet == ProgramsPage::SheetConstructor);
}

bool ProgramEditCommands::onMenus() const {
    return page_.isVisible() && page_.sheets()->currentIndex() == ProgramsPage::SheetMenus;
}

bool ProgramEditCommands::onConstructor() const {
    return page_.isVisible() && page_.sheets()->currentIndex() == ProgramsPage::SheetConstructor;
}

void ProgramEditCommands::update() {
    const bool editing = this->editing();
    const bool constructor = onConstructor();
    if (edit_) {
        edit_->menuAction()->setVisible(editing);
    }
    // First every action is shown only on the constructor sheet; the steps below then set the
    // items that differ.
    for (QAction* a : all_) {
        a->setVisible(constructor);
    }
    // Delete shows on both editor sheets, and the Delete key is bound only then, so other sheets
    // keep the key for themselves.
    if (QAction* del = action(QStringLiteral("mnuDelete"))) {
        del->setVisible(editing);
        del->setShortcut(editing ? QKeySequence(Qt::Key_Delete) : QKeySequence());
        del->setEnabled(editing);
    }
    const auto set = [this](const char* name, bool visible, bool enabled) {
        if (QAction* a = action(QString::fromLatin1(name))) {
            a->setVisible(visible);
            a->setEnabled(enabled);
        }
    };
    // The menus sheet sets its own states and returns before the constructor's steps run.
    if (onMenus()) {
        updateMenus(set);
        return;
    }
    set("mnuRename", false, false);
    set("mnuCompile", false, false);
    // Off both editor sheets everything stays hidden, the Edit menu included.
    if (!constructor) {
        return;
    }
    flowchart::ui::FlowchartEditor* editor = page_.constructor();
    // A negative block means no block is chosen, which disables copy, cut, delete and every
    // insert.
    const int block = editor->editMenuBlock();
    const bool current = block >= 0;
    const bool paste = current && editor->canPaste();
    // insertItems decides from the block's place in the diagram which insert items and branch
    // submenus show, while paste alone decides whether they are enabled; the Yes and No items
    // inside stay visible, as their submenu decides whether they can be reached.
    const flowchart::InsertItems items = flowchart::insertItems(editor->diagram(), block);
    set("mnuUnDo", true, editor->canUndo());
    set("toolbutUnDo", true, editor->canUndo());
    set("mnuReDo", true, editor->canRedo());
    set("toolbutReDo", true, editor->canRedo());
    set("mnuCopy", true, current);
    set("mnuCut", true, current);
    set("mnuDelete", true, current);
    set("mnuInsert", items.belowPlain, paste);
    set("mnuInsertUp", items.abovePlain, paste);
    set("mnuInsertUpBranch", items.aboveBranches, paste);
    set("mnuInsertDownBranch", items.belowBranches, paste);
    set("mnuInsertUpYes", true, paste);
    set("mnuInsertUpNo", true, paste);
    set("mnuInsertDownYes", true, paste);
    set("mnuInsertDownNo", true, paste);
    // In the constructor "Вставить" pastes below the block.
    if (QAction* below = action(QStringLiteral("mnuInsert"))) {
        below->setText(QStringLiteral("Вставить ниже"));
    }
}

// On the tree's sheet: undo and redo by the tree's history, the tree's clipboard, renaming,
// and "Вставить" under the selected node; the constructor's insert items stay hidden.
void ProgramEditCommands::updateMenus(const std::function<void(const char*, bool, bool)>& set) {
    menu::ui::MenuTreeEditor* tree = page_.menuSheet()->editor();
    const menu::MenuEditor& editor = tree->editor();
    // Any selected tree node enables rename, copy, cut and delete, and with a nonzero clipboard
    // mode also "Вставить".
    const bool selected = !tree->selectedNodes().empty();
    // These constructor-only inserts are hidden here; the Yes and No items stay hidden from the
    // blanket pass.
    for (const char* name : {"mnuInsertUp", "mnuInsertUpBranch", "mnuInsertDownBranch"}) {
        set(name, false, false);
    }
    set("mnuUnDo", true, editor.UnDoCan());
    set("toolbutUnDo", true, editor.UnDoCan());
    set("mnuReDo", true, editor.ReDoCan());
    set("toolbutReDo", true, editor.ReDoCan());
    set("mnuRename", true, selected);
    set("mnuCopy", true, selected);
    set("mnuCut", true, selected);
    set("mnuDelete", true, selected);
    set("mnuInsert", true, selected && editor.clipboardMode() != 0);
    set("toolbutCheckPrg", true, true);
    set("mnuCheckError", true, true);
    set("mnuCompile", true, true);
    // update() renames this item "Вставить ниже" on the constructor, so the tree's name is put
    // back each time.
    if (QAction* paste = action(QStringLiteral("mnuInsert"))) {
        paste->setText(QStringLiteral("Вставить"));
    }
}

void ProgramEditCommands::mnuUnDoClick() {
    // Each click handler goes to the editor of the sheet shown and does nothing on any other
    // sheet.
    if (onMenus()) {
        page_.menuSheet()->editor()->Undo();
    } else if (onConstructor()) {
        page_.constructor()->UndoConstructor();
    }
}

void ProgramEditCommands::mnuReDoClick() {
    if (onMenus()) {
        page_.menuSheet()->editor()->Redo();
    } else if (onConstructor()) {
        page_.constructor()->RedoConstructor();
    }
}

void ProgramEditCommands::mnuCopyClick() {
    if (onMenus()) {
        page_.menuSheet()->editor()->CopyMenus();
    } else if (onConstructor()) {
        page_.constructor()->copyCommands();
    }
}

void ProgramEditCommands::mnuCutClick() {
    if (onMenus()) {
        page_.menuSheet()->editor()->CutMenus();
    } else if (onConstructor()) {
        page_.constructor()->cutCommands();
    }
}

void ProgramEditCommands::mnuDeleteClick() {
    if (onMenus()) {
        page_.menuSheet()->editor()->DeleteMenus();
    } else if (onConstructor()) {
        page_.constructor()->DeleteSelectedCommands();
    }
}

std::function<void()> ProgramEditCommands::insert(InsertCommand command) {
    // The command is captured by value; the constructor's block is read when the item is
    // triggered, not when the menu is built.
    return [this, command] {
        // On the tree only the plain "below" insert pastes; the other insert kinds do nothing
        // there.
        if (onMenus() && command == InsertCommand::Below) {
            page_.menuSheet()->editor()->PasteMenus();
        } else if (onConstructor()) {
            flowchart::ui::FlowchartEditor* editor = page_.constructor();
            editor->insertCommands(command, editor->editMenuBlock());
        }
    };
}

// The check on request: the first failing block is shown with its message, a clean
// algorithm says so.
void ProgramEditCommands::toolbutCheckPrgClick() {
    // The tree sheet runs its own check; on the constructor the box with type 64 follows only when
    // the editor's CheckConstructor returns false.
    if (onMenus()) {
        page_.menuSheet()->toolbutCheckPrgClick();
    } else if (onConstructor() && !page_.constructor()->CheckConstructor()) {
        host_.session().myMessageBox(QStringLiteral("Ошибок не обнаружено"), 64);
    }
}
