#pragma once
// The page "Программы": a page control with the sheets "Список" (the catalogue), "Дерево
// меню" (the menu-tree editor) and "Конструктор" (the flowchart editor). While an editor's
// sheet shows, the main menu's "Правка" shows with the editor's commands.

#include "page_host.h"

class QAction;
class QTabWidget;

namespace flowchart::ui {
class FlowchartEditor;
}

class ProgramsPage : public ConsolePage {
public:
    enum Sheet { SheetLists = 0, SheetMenus = 1, SheetConstructor = 2 };

    explicit ProgramsPage(PageHost& host, QWidget* parent = nullptr);

    void showPage() override;

    QTabWidget* sheets() const { return pcPrograms_; }
    flowchart::ui::FlowchartEditor* constructor() const { return sheetConstructor_; }
    // The Edit menu's "Удалить".
    QAction* deleteAction() const { return mnuDelete_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateEditMenu();
    void mnuDeleteClick();

    QTabWidget* pcPrograms_;
    flowchart::ui::FlowchartEditor* sheetConstructor_;
    QAction* mnuDelete_ = nullptr;
};
