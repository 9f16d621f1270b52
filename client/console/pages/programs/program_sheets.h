#pragma once
// The sheets of the programs page that other parts of the console fill: the menu-tree
// editor ("Дерево меню") is made by its own function, so that its part replaces one file,
// and tells the page's commands what they need of it through MenuTreeEditing.

#include <QList>
#include <cstdint>

#include "menu_tree.h"

class PageHost;
class ProgramStorage;
class QAction;
class QString;
class QWidget;

// What the programs page's shared commands ("Создать", "Открыть...", "Сохранить...",
// "Импорт...", "Экспорт...") ask of the menu-tree editor while its sheet shows. The sheet's own
// commands ("Компиляция...", adding and deleting levels) are its actions: the page shows them on
// the tool bar and in the menu with the sheet.
class MenuTreeEditing {
public:
    virtual ~MenuTreeEditing() = default;

    // The tree being edited, for an export.
    virtual const menu::MenuTree& menuTree() const = 0;
    // An imported tree replaces the one being edited, and its undo history is emptied.
    virtual void treeImported(menu::MenuTree tree) = 0;
    // "Создать": asks first when there is something to lose; true when a new tree began.
    virtual bool newTree() = 0;
    // Saving and loading the tree of a program (requests 43 and 45, 46 and 44).
    virtual bool SaveMenuTree(int32_t programCode) = 0;
    virtual bool LoadMenuTree(int32_t programCode) = 0;
    // The sheet's own commands.
    virtual QList<QAction*> sheetActions() = 0;
};

struct MenuSheet {
    QWidget* widget = nullptr;
    // None while the sheet is a placeholder: the shared commands then stay hidden on it.
    MenuTreeEditing* editing = nullptr;
};

// The sheet "Дерево меню". `storage` holds the catalogue lists and the last name chosen,
// which the tree's compile-and-save command shares with the save command.
MenuSheet makeMenuSheet(PageHost& host, ProgramStorage& storage);

// A sheet that only says what it will hold.
QWidget* placeholderSheet(const QString& text);
