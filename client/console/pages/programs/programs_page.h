#pragma once
// The page "Программы": a page control with the sheets "Список" (the catalogue), "Дерево
// меню" (the menu-tree editor) and "Конструктор" (the flowchart editor). While an editor's
// sheet shows, the main menu's "Правка" shows with the editor's commands.

#include <QtGlobal>
#include <memory>

#include "page_host.h"
#include "undo/ctrl_z.h"

class MenuSheet;
class ProgramEditCommands;
class PromptClient;
class QAction;
class QTabWidget;

namespace flowchart::ui {
class FlowchartEditor;
}

class ProgramsPage : public ConsolePage {
public:
    enum Sheet { SheetLists = 0, SheetMenus = 1, SheetConstructor = 2 };

    explicit ProgramsPage(PageHost& host, QWidget* parent = nullptr);
    ~ProgramsPage() override;

    void showPage() override;

    QTabWidget* sheets() const { return pcPrograms_; }
    flowchart::ui::FlowchartEditor* constructor() const { return sheetConstructor_; }
    MenuSheet* menuSheet() const { return sheetMenus_; }
    // The Edit menu's "Удалить".
    QAction* deleteAction() const;
    // The editors' commands in the main window (Edit menu, tool bar).
    ProgramEditCommands* commands() const { return commands_; }
    // The console's undo store: the constructor's and the menu tree's histories.
    undo::UndoStore& undoStore() { return undoStore_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateEditMenu();
    void connectMenuSheet();
    // The flowchart's prompts in the audio editor: one client per diagram, so that a name
    // handed back after the diagram was replaced is dropped.
    void renewPromptClient();
    void openSoundEditor(int block, const QString& file);
    void promptFileSaved(qint64 blockId, const QString& file);

    undo::UndoStore undoStore_;
    QTabWidget* pcPrograms_;
    MenuSheet* sheetMenus_;
    flowchart::ui::FlowchartEditor* sheetConstructor_;
    ProgramEditCommands* commands_ = nullptr;
    std::unique_ptr<PromptClient> prompts_;
};
