// Placeholder of the menu-tree sheet until the menu-tree editor is built.

#include <QString>

#include "program_sheets.h"

QWidget* makeMenuSheet(PageHost&) {
    return placeholderSheet(
        QStringLiteral("Редактор дерева меню пока недоступен в этой версии консоли."));
}
