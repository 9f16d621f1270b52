// Placeholder of the catalogue sheet until the catalogue of programs and subroutines is built.

#include <QLabel>

#include "page_host.h"
#include "program_sheets.h"

QWidget* makeListSheet(PageHost&) {
    auto* note =
        new QLabel(QStringLiteral("Каталог программ и подпрограмм пока недоступен в этой "
                                  "версии консоли."));
    note->setObjectName(QStringLiteral("sheetListsPlaceholder"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    return note;
}
