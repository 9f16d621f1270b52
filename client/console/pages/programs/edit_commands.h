#pragma once
// What the programs page puts into the main window while one of its editor sheets shows:
// the main menu's "Правка" (undo, redo, copy, cut, delete and the insert commands), the undo,
// redo and check buttons of the program tool bar, and "Проверить на ошибки" and, for the
// tree, "Компиляция..." in the menu "Программы". Each command goes to the editor of the sheet
// shown; which commands show and which are enabled follows that editor, updated whenever it reports
// a change (the window's idle-time enabling).

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "flowchart/clipboard.h"

class PageHost;
class ProgramsPage;
class QAction;
class QMenu;

class ProgramEditCommands : public QObject {
public:
    ProgramEditCommands(PageHost& host, ProgramsPage& page);

    // Shows the commands of the sheet now shown (none while no editor sheet shows) and sets
    // their enabled states.
    void update();

    // A command by its object name (mnuUnDo, mnuInsertUpYes, toolbutCheckPrg ...), null when
    // there is none.
    QAction* action(const QString& name) const;

private:
    QAction* add(QMenu* menu, const char* name, const QString& text, std::function<void()> run);
    // An insert command of the Edit menu, on the block the menu acts on.
    std::function<void()> insert(flowchart::InsertCommand command);
    bool onConstructor() const;
    bool onMenus() const;
    void updateMenus(const std::function<void(const char*, bool, bool)>& set);
    bool editing() const;

    void mnuUnDoClick();
    void mnuReDoClick();
    void mnuCopyClick();
    void mnuCutClick();
    void mnuDeleteClick();
    void toolbutCheckPrgClick();

    PageHost& host_;
    ProgramsPage& page_;
    QMenu* edit_ = nullptr;
    QMenu* upBranches_ = nullptr;
    QMenu* downBranches_ = nullptr;
    QList<QAction*> all_;
};
