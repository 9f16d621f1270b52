/*
 * Joins a tree view of the menu levels and a scrolled panel for the current level in a splitter,
 * and runs the tree's context-menu commands through a MenuEditor that owns the tree and its model.
 * The selection model feeds two paths: selectionChanged stamps each selected row with a rising
 * tick and keeps the selection among one set of siblings, while a change of the current row
 * commits the panel's typing and tells the editor which level to show. Commands that can remove
 * nodes run inside changeTree, which pauses those handlers through changing_ and afterwards
 * reselects the nearest surviving ancestor of the node that was current. The parameter pop-up is
 * filled from the last fetched login and subroutine lists and hands its result back to the editor.
 * Many commands finish by emitting commandsChanged so the console can refresh what is enabled.
 */
#include "menu_tree_editor.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "action_rules.h"
#include "flowchart/ui/question_box.h"
#include "widgets/splitter.h"

namespace menu::ui {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

MenuTreeEditor::MenuTreeEditor(MenuHistory& history, MenuServices services,
                               const QString& promptFolder, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // The editor gets this widget as its host through the MenuEditorHost base; showMessage,
    // askYesNo, showMenuLevel and historyChanged at the end of this file are what it calls back.
    MenuEditorHost& host = *this;
    editor_ = std::make_unique<MenuEditor>(host, history, promptFolder);
    // Prompt files are checked with the same function the console supplies, so the editor and the
    // console agree on which files are missing or in a bad format.
    editor_->fileCheck = services_.fileCheck;

    TreeMenu_ = new MenuTreeView(editor_->model());
    TreeMenu_->setObjectName(QStringLiteral("TreeMenu"));
    TreeMenu_->setRootIsDecorated(false);
    TreeMenu_->setItemsExpandable(true);
    // Double click is taken for renaming, and NoEditTriggers leaves RenameMenu's explicit edit
    // call as the only way to start the in-place editor.
    TreeMenu_->setExpandsOnDoubleClick(false);
    TreeMenu_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeMenu_->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeMenu_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeMenu_->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeMenu_->setMinimumWidth(200);

    panel_ = new LevelPanel(*editor_, services_);
    // The action table asks for the parameter pop-up through this hook, giving the row's entry and
    // the point at which to open it.
    panel_->actions()->editParams = [this](int entry, QPoint at) { editParams(entry, at); };
    ScrollBoxMenuTune_ = new LevelPanelScroll(panel_);

    splitter_ = new widgets::Splitter(Qt::Horizontal);
    splitter_->addWidget(TreeMenu_);
    splitter_->addWidget(ScrollBoxMenuTune_);
    // Room beyond the panel's goes to the tree and its long names; the panel keeps its
    // width while the tree can give.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // The starting split comes from both widgets' size hints; after that, the stretch factors
    // above decide who gains or loses when the sheet is resized.
    splitter_->setSizes({TreeMenu_->sizeHint().width(), ScrollBoxMenuTune_->sizeHint().width()});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    // The pop-up is owned here; its error texts go to the console as type 16 (error) and are
    // dropped when no message service is set.
    formCommand_ = std::make_unique<TformCommand>(this);
    formCommand_->errorBox = [this](const QString& text) {
        if (services_.message) {
            services_.message(text, 16);
        }
    };
    buildPopupMenu();

    connect(TreeMenu_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MenuTreeEditor::selectionChanged);
    connect(TreeMenu_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // During a command the selection moves many times over; skipping here keeps the
                // editor from switching levels until changeTree settles on one.
                if (!changing_) {
                    // What is typed in the panel belongs to the level it shows until now.
                    panel_->commitEditing();
                    editor_->selectNode(MenuTreeModel::nodeOf(current));
                }
            });
    // A new or loaded tree hands out identities again.
    connect(&editor_->model(), &QAbstractItemModel::modelReset, this,
            [this] { selectedAt_.clear(); });
    connect(TreeMenu_, &QTreeView::doubleClicked, this, [this] { RenameMenu(); });
    connect(TreeMenu_, &QTreeView::customContextMenuRequested, this,
            &MenuTreeEditor::popupTreeMenuPopup);
    // A name typed in the tree is shown again in the panel's own name field.
    connect(&editor_->model(), &MenuTreeModel::nodeRenamed, this,
            [this] { panel_->ShowMenuLevel(); });

    // The tree always has its main menu at nodeAt(0) before the first row is selected and the
    // panel filled.
    editor_->EnsureMainMenu();
    selectNode(editor_->tree().nodeAt(0));
    panel_->ShowMenuLevel();
}

MenuTreeEditor::~MenuTreeEditor() {
    // The pop-up hands its action back and the widgets let go of the editor's model while
    // the editor still lives.
    formCommand_.reset();
    // Deleting the splitter deletes the tree view and the scrolled panel, its children; the
    // editor_ member is destroyed only after this body.
    delete splitter_;
}

QTreeView* MenuTreeEditor::treeView() const {
    return TreeMenu_;
}

void MenuTreeEditor::buildPopupMenu() {
    popupTreeMenu_ = new QMenu(this);
    popupTreeMenu_->setObjectName(QStringLiteral("popupTreeMenu"));
    QMenu* add = popupTreeMenu_->addMenu(u("Добавить меню"));
    // The submenu's own action is kept so popupTreeMenuPopup can disable all three "add" items at
    // once.
    pmnuAddTreeSubmenu_ = add->menuAction();
    add->addAction(u("Общее меню"), this, &MenuTreeEditor::AddCommonMenu)
        ->setObjectName(QStringLiteral("pmnuCommonMenu"));
    add->addAction(u("Голосовая почта - Запись"), this, &MenuTreeEditor::AddRecordMenu)
        ->setObjectName(QStringLiteral("pmnuRecordMenu"));
    pmnuHearMenu_ =
        add->addAction(u("Голосовая почта - Прослушать"), this, &MenuTreeEditor::AddHearMenu);
    pmnuHearMenu_->setObjectName(QStringLiteral("pmnuHearMenu"));
    // The shortcuts are shown here and work through the main menu's "Правка".
    auto item = [this](const char* text, const char* name, QKeySequence key,
                       void (MenuTreeEditor::*slot)()) {
        // The helper returns the action so callers can keep those whose enabled state changes with
        // the selection.
        QAction* a = popupTreeMenu_->addAction(u(text), this, slot);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        return a;
    };
    item("Переименовать", "pmnuTreeRename", QKeySequence(Qt::CTRL | Qt::Key_E),
         &MenuTreeEditor::RenameMenu);
    item("Копировать", "pmnuCopyTreeMenu", QKeySequence(Qt::CTRL | Qt::Key_C),
         &MenuTreeEditor::CopyMenus);
    item("Вырезать", "pmnuCutTreeMenu", QKeySequence(Qt::CTRL | Qt::Key_X),
         &MenuTreeEditor::CutMenus);
    pmnuDelTreeMenu_ = item("Удалить", "pmnuDelTreeMenu", QKeySequence(Qt::Key_Delete),
                            &MenuTreeEditor::DeleteMenus);
    pmnuInsertTreeMenu_ = item("Вставить", "pmnuInsertTreeMenu", QKeySequence(Qt::CTRL | Qt::Key_V),
                               &MenuTreeEditor::PasteMenus);
    popupTreeMenu_->addSeparator();
    pmnuTreeExpandAll_ =
        item("Развернуть все", "pmnuTreeExpandAll", {}, &MenuTreeEditor::ExpandAll);
    pmnuTreeCollapsAll_ =
        item("Свернуть все", "pmnuTreeCollapsAll", {}, &MenuTreeEditor::CollapseAll);
    for (QAction* a : popupTreeMenu_->actions()) {
        // WidgetShortcut makes the keys fire only while the pop-up menu itself has focus, so they
        // do not compete with the same keys elsewhere in the window.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
}

// A right click selects the node under the mouse and opens the pop-up menu there.
void MenuTreeEditor::popupTreeMenuPopup(const QPoint& pos) {
    const QModelIndex at = TreeMenu_->indexAt(pos);
    // A click on empty space below the rows opens no menu.
    if (!at.isValid()) {
        return;
    }
    selectNode(MenuTreeModel::nodeOf(at));
    const TNodeId node = selectedNode();
    // Node 0 means nothing is selected; the main menu at nodeAt(0) cannot be deleted, and paste
    // needs a non-zero clipboard mode.
    pmnuAddTreeSubmenu_->setEnabled(node != 0);
    pmnuHearMenu_->setEnabled(canAddHearMenu());
    pmnuDelTreeMenu_->setEnabled(node != 0 && node != editor_->tree().nodeAt(0));
    pmnuTreeExpandAll_->setEnabled(editor_->tree().nodeCount() > 0);
    pmnuTreeCollapsAll_->setEnabled(editor_->tree().nodeCount() > 0);
    pmnuInsertTreeMenu_->setEnabled(editor_->clipboardMode() != 0);
    popupTreeMenu_->popup(TreeMenu_->viewport()->mapToGlobal(pos));
}

// Selection keeps the order it was made in, and stays among the siblings of the current node.
void MenuTreeEditor::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    // Deselections are handled first, so a row dropped and picked again gets a fresh tick and
    // moves to the end of the order; for example, selecting A, then C, then B gives ticks 1, 2, 3
    // and the order A, C, B.
    for (const QModelIndex& i : deselected.indexes()) {
        selectedAt_.remove(MenuTreeModel::nodeOf(i));
    }
    for (const QModelIndex& i : selected.indexes()) {
        selectedAt_.insert(MenuTreeModel::nodeOf(i), ++selectionTick_);
    }
    if (changing_) {
        return;  // the command settles the selection and the commands' states once it is done
    }
    // The deselections below re-enter this slot; trimming_ lets those calls update the ticks
    // without trimming again. Rows whose parent differs from the current row's parent are dropped.
    if (!trimming_) {
        const QModelIndex current = TreeMenu_->currentIndex();
        const TNodeId parent = editor_->tree().parentOf(MenuTreeModel::nodeOf(current));
        trimming_ = true;
        for (const QModelIndex& i : selectedRows()) {
            if (editor_->tree().parentOf(MenuTreeModel::nodeOf(i)) != parent) {
                TreeMenu_->selectionModel()->select(
                    i, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            }
        }
        trimming_ = false;
    }
    emit commandsChanged();
}

// The rows of the selection's ranges, each once: the selection model's own list asks each row
// whether some range holds it, which grows with the square of rows selected apart.
QModelIndexList MenuTreeEditor::selectedRows() const {
    // Only column 0 is read, and a row in two overlapping ranges is listed once; the cost grows
    // with the number of selected rows, not with its square.
    QModelIndexList rows;
    QSet<TNodeId> seen;
    const QAbstractItemModel* model = TreeMenu_->model();
    for (const QItemSelectionRange& range : TreeMenu_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex at = model->index(row, 0, range.parent());
            if (at.isValid() && !seen.contains(MenuTreeModel::nodeOf(at))) {
                seen.insert(MenuTreeModel::nodeOf(at));
                rows << at;
            }
        }
    }
    return rows;
}

std::vector<TNodeId> MenuTreeEditor::selectedNodes() const {
    // Ids no longer in the tree are skipped; rows with no tick get the largest value and sort
    // last, and stable_sort keeps them in range order among themselves.
    std::vector<std::pair<quint64, TNodeId>> chosen;
    for (const QModelIndex& i : selectedRows()) {
        const TNodeId id = MenuTreeModel::nodeOf(i);
        if (editor_->tree().contains(id)) {
            chosen.emplace_back(selectedAt_.value(id, std::numeric_limits<quint64>::max()), id);
        }
    }
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TNodeId> out;
    out.reserve(chosen.size());
    for (const auto& c : chosen) {
        out.push_back(c.second);
    }
    return out;
}

void MenuTreeEditor::changeTree(const std::function<void()>& command) {
    std::vector<TNodeId> shown;
    const MenuTree& tree = editor_->tree();
    TNodeId at = editor_->currentNode();
    // When the editor has no current node, the view's current row is the starting point.
    if (at == 0) {
        at = MenuTreeModel::nodeOf(TreeMenu_->currentIndex());
    }
    // The chain runs from the current node up to the root; for desk under sales under the root it
    // is desk, sales, root.
    for (; at != 0; at = tree.parentOf(at)) {
        shown.push_back(at);
    }
    // While set, the selection handlers only keep the ticks, so the command sees the selection as
    // it was when it started.
    changing_ = true;
    command();
    changing_ = false;
    // Deleting sales from the chain above removes desk and sales as well, so the root is selected;
    // a current node that survives is left as it is.
    if (!shown.empty() && !tree.contains(shown.front())) {
        for (TNodeId id : shown) {
            if (tree.contains(id)) {
                selectNode(id);
                break;
            }
        }
    }
    emit commandsChanged();
}

void MenuTreeEditor::selectNode(TNodeId id) {
    const QModelIndex at = editor_->model().indexOf(id);
    // An id with no row changes nothing, neither the selection nor the current row.
    if (!at.isValid()) {
        return;
    }
    // ClearAndSelect replaces the whole selection; setting the current row also reaches the
    // currentChanged handler above.
    TreeMenu_->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TNodeId MenuTreeEditor::selectedNode() const {
    const QModelIndex current = TreeMenu_->currentIndex();
    // The current row counts only while it is selected; otherwise the earliest selected node is
    // used, and 0 when nothing is selected.
    if (current.isValid() && TreeMenu_->selectionModel()->isSelected(current)) {
        return MenuTreeModel::nodeOf(current);
    }
    const std::vector<TNodeId> nodes = selectedNodes();
    return nodes.empty() ? 0 : nodes.front();
}

void MenuTreeEditor::added(TNodeId parent, TNodeId node) {
    // Node 0 means the editor added nothing; otherwise the parent is expanded so the new level is
    // in view.
    if (node != 0) {
        TreeMenu_->expand(editor_->model().indexOf(parent));
    }
}

void MenuTreeEditor::AddCommonMenu() {
    // Committing first stores what was typed for the level being shown before the tree changes.
    panel_->commitEditing();
    const TNodeId parent = selectedNode();
    added(parent, editor_->AddCommonMenu(parent));
}

void MenuTreeEditor::AddRecordMenu() {
    panel_->commitEditing();
    const TNodeId parent = selectedNode();
    added(parent, editor_->AddRecordMenu(parent));
}

void MenuTreeEditor::AddHearMenu() {
    panel_->commitEditing();
    const TNodeId parent = selectedNode();
    const TNodeId box = editor_->AddListenChain(parent);
    added(parent, box);
    if (box != 0) {
        // The listen chain holds levels below the box, so all of it is expanded, not just the
        // parent.
        TreeMenu_->expandRecursively(editor_->model().indexOf(box));
    }
    emit commandsChanged();
}

void MenuTreeEditor::DeleteMenus() {
    // The nodes are read before changeTree, because deleting them changes the selection.
    const std::vector<TNodeId> chosen = selectedNodes();
    changeTree([&] { editor_->DeleteSelectedMenus(chosen); });
}

void MenuTreeEditor::CopyMenus() {
    editor_->CopyMenus(selectedNodes(), false);
    emit commandsChanged();
}

void MenuTreeEditor::CutMenus() {
    editor_->CopyMenus(selectedNodes(), true);
    emit commandsChanged();
}

void MenuTreeEditor::PasteMenus() {
    const TNodeId target = selectedNode();
    // With nothing selected there is no place to paste into, so nothing happens.
    if (target == 0) {
        return;
    }
    changeTree([&] { editor_->PasteMenus(target); });
    TreeMenu_->expand(editor_->model().indexOf(target));
}

void MenuTreeEditor::RenameMenu() {
    const QModelIndex current = TreeMenu_->currentIndex();
    if (current.isValid()) {
        TreeMenu_->edit(current);
    }
}

void MenuTreeEditor::ExpandAll() {
    TreeMenu_->expandAll();
}

void MenuTreeEditor::CollapseAll() {
    TreeMenu_->collapseAll();
}

void MenuTreeEditor::Undo() {
    panel_->commitEditing();
    changeTree([&] { editor_->UndoMenuTree(); });
}

void MenuTreeEditor::Redo() {
    panel_->commitEditing();
    changeTree([&] { editor_->RedoMenuTree(); });
}

bool MenuTreeEditor::NewTree() {
    // When the editor's NewTree returns false, the selection and the commands' states stay as they
    // were.
    if (!editor_->NewTree()) {
        return false;
    }
    selectNode(editor_->tree().nodeAt(0));
    emit commandsChanged();
    return true;
}

void MenuTreeEditor::replaceTree(MenuTree tree) {
    editor_->replaceTree(std::move(tree));
    // The new tree opens fully expanded with its main menu selected.
    TreeMenu_->expandAll();
    selectNode(editor_->tree().nodeAt(0));
    emit commandsChanged();
}

void MenuTreeEditor::editParams(int entry, QPoint at) {
    const TMenuLevel* l = editor_->currentLevel();
    const TCMD* action = l ? editor_->action(l->NodeId, entry) : nullptr;
    // Only a current level with an action at `entry` whose kind has parameters opens the pop-up.
    if (!action || !kindHasParams(action->Kind)) {
        return;
    }
    // The lists fetched last stay when a request is outstanding.
    if (services_.activeLogins) {
        if (auto fetched = services_.activeLogins()) {
            logins_ = *fetched;
        }
    }
    // Subroutine names are fetched only for a subroutine call; logins are fetched for every kind.
    if (action->Kind == akCallSubroutine && services_.subroutineNames) {
        if (auto fetched = services_.subroutineNames()) {
            subroutines_ = *fetched;
        }
    }
    const TNodeId node = l->NodeId;
    formCommand_->Popup(editor_->tree(), node, *action, {logins_, subroutines_}, at,
                        [this, node, entry](const TCMD& edited) {
                            editor_->storeEditedAction(node, entry, edited);
                            panel_->actions()->showParamTexts();
                        });
}

void MenuTreeEditor::showMessage(const QString& text, int type) {
    if (services_.message) {
        services_.message(text, type);
    }
}

bool MenuTreeEditor::askYesNo(const QString& text, const QString& caption) {
    if (services_.askYesNo) {
        return services_.askYesNo(text, caption);
    }
    // Without a console service, the flowchart's own question box asks, with this widget as its
    // parent.
    return flowchart::ui::askYesNo(this, caption, text);
}

void MenuTreeEditor::showMenuLevel() {
    panel_->ShowMenuLevel();
}

void MenuTreeEditor::historyChanged() {
    emit commandsChanged();
}

}  // namespace menu::ui
