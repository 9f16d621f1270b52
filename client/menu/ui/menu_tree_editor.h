#pragma once
// The menu-tree editor, the sheet "Дерево меню": the tree view "TreeMenu" on the left, one
// node per menu level, and the settings panel of the current level on the right, with the
// tree's pop-up menu and the action parameter pop-up. It is the editor's host: messages,
// questions and the panel's refresh come through here.

#include <QHash>
#include <QItemSelection>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "command_popup.h"
#include "level_panel.h"
#include "menu_services.h"
#include "menu_tree_view.h"

class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QTreeView;

namespace menu::ui {

class MenuTreeEditor : public QWidget, private MenuEditorHost {
    Q_OBJECT
public:
    // `promptFolder`: the console's folder, ending in a separator.
    MenuTreeEditor(MenuHistory& history, MenuServices services, const QString& promptFolder,
                   QWidget* parent = nullptr);
    ~MenuTreeEditor() override;

    MenuEditor& editor() { return *editor_; }
    QTreeView* treeView() const;
    LevelPanel* panel() const { return panel_; }
    QScrollArea* panelScroll() const { return ScrollBoxMenuTune_; }
    QMenu* popupMenu() const { return popupTreeMenu_; }
    TformCommand* commandPopup() const { return formCommand_.get(); }

    // The nodes the view shows selected, in the order they were selected.
    std::vector<TNodeId> selectedNodes() const;
    // Selects one node and makes it current.
    void selectNode(TNodeId id);

    // The commands of the tool bar, the main menu and the pop-up menu.
    void AddCommonMenu();
    void AddRecordMenu();
    void AddHearMenu();
    void DeleteMenus();
    void CopyMenus();
    void CutMenus();
    void PasteMenus();
    void RenameMenu();
    void ExpandAll();
    void CollapseAll();
    void Undo();
    void Redo();
    bool NewTree();
    // A loaded tree replaces the one shown; the history is emptied.
    void replaceTree(MenuTree tree);

    // "Голосовая почта - Прослушать" is offered while the tree holds no listen chain.
    bool canAddHearMenu() const { return editor_->canAddListenChain(); }

signals:
    // The history, the selection or the clipboard changed: the commands' states follow.
    void commandsChanged();

private:
    // MenuEditorHost
    void showMessage(const QString& text, int type) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    TNodeId selectedNode() const override;
    void showMenuLevel() override;
    void historyChanged() override;

    void buildPopupMenu();
    void popupTreeMenuPopup(const QPoint& pos);
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void editParams(int entry, QPoint at);
    void added(TNodeId parent, TNodeId node);
    // Runs a command that may take nodes away. The view's moves of its current row meanwhile
    // are not the user's choice of a level; when the level shown went away, its nearest
    // remaining ancestor is selected and shown.
    void changeTree(const std::function<void()>& command);
    QModelIndexList selectedRows() const;

    MenuServices services_;
    std::unique_ptr<MenuEditor> editor_;
    QSplitter* splitter_;
    MenuTreeView* TreeMenu_;
    QScrollArea* ScrollBoxMenuTune_;
    LevelPanel* panel_;
    QMenu* popupTreeMenu_ = nullptr;
    QAction* pmnuAddTreeSubmenu_ = nullptr;
    QAction* pmnuHearMenu_ = nullptr;
    QAction* pmnuDelTreeMenu_ = nullptr;
    QAction* pmnuInsertTreeMenu_ = nullptr;
    QAction* pmnuTreeExpandAll_ = nullptr;
    QAction* pmnuTreeCollapsAll_ = nullptr;
    std::unique_ptr<TformCommand> formCommand_;
    // When each selected node was selected, for the order the commands take them in (the
    // view's selection alone says which nodes are selected).
    QHash<TNodeId, quint64> selectedAt_;
    quint64 selectionTick_ = 0;
    bool trimming_ = false;
    bool changing_ = false;
    QStringList logins_;
    QStringList subroutines_;
};

}  // namespace menu::ui
