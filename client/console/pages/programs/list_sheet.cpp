// Placeholder of the catalogue sheet until the catalogue of programs and subroutines is built.

#include <QString>

#include "program_sheets.h"

QWidget* makeListSheet(PageHost&) {
    return placeholderSheet(
        QStringLiteral("Каталог программ и подпрограмм пока недоступен в этой версии консоли."));
}
