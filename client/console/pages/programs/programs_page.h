#pragma once
// The page "Программы": a page control with the sheets "Список" (the catalogue), "Дерево
// меню" (the menu-tree editor) and "Конструктор" (the flowchart editor). The view's tool bar
// and menu carry the commands of the sheet shown; while an editor's sheet shows, the main
// menu's "Правка" shows with the editor's commands. Opening the page asks for both
// catalogue lists.

#include <memory>

#include "page_host.h"

class ProgramCommands;
class ProgramListSheet;
class ProgramStorage;
class QAction;
class QTabWidget;
class TformMySaveLoad;
class MenuTreeEditing;

namespace flowchart::ui {
class FlowchartEditor;
}

class ProgramsPage : public ConsolePage {
public:
    enum Sheet { SheetLists = 0, SheetMenus = 1, SheetConstructor = 2 };

    explicit ProgramsPage(PageHost& host, QWidget* parent = nullptr);
    ~ProgramsPage() override;

    // ShowProgramLists: both lists asked for and shown, the page shown when hidden.
    void showPage() override;

    QTabWidget* sheets() const { return pcPrograms_; }
    ProgramListSheet* listSheet() const { return sheetList_; }
    flowchart::ui::FlowchartEditor* constructor() const { return sheetConstructor_; }
    // The menu-tree editor; none while its sheet is a placeholder.
    MenuTreeEditing* menuEditing() const { return menuEditing_; }
    ProgramStorage& storage() { return *storage_; }
    TformMySaveLoad* saveLoadForm() const { return formMySaveLoad_; }
    ProgramCommands& commands() { return *commands_; }
    // The Edit menu's "Удалить".
    QAction* deleteAction() const { return mnuDelete_; }

    // An editor's sheet caption with the name of what it holds ("Конструктор [name]"), or
    // the plain caption for none.
    void setSheetCaption(Sheet sheet, const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sheetChanging(int index);
    void updateEditMenu();
    void mnuDeleteClick();

    std::unique_ptr<ProgramStorage> storage_;
    QTabWidget* pcPrograms_;
    ProgramListSheet* sheetList_;
    MenuTreeEditing* menuEditing_ = nullptr;
    flowchart::ui::FlowchartEditor* sheetConstructor_;
    TformMySaveLoad* formMySaveLoad_;
    ProgramCommands* commands_;
    QAction* mnuDelete_ = nullptr;
    int shownSheet_ = SheetLists;
};
