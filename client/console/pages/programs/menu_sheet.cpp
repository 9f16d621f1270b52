// Placeholder of the menu-tree sheet until the menu-tree editor is built.

#include <QLabel>

#include "page_host.h"
#include "program_sheets.h"

QWidget* makeMenuSheet(PageHost&) {
    auto* note =
        new QLabel(QStringLiteral("Редактор дерева меню пока недоступен в этой версии "
                                  "консоли."));
    note->setObjectName(QStringLiteral("sheetMenusPlaceholder"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    return note;
}
