#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus) in Russian, as
// the rest of the programs' windows are.

class QCoreApplication;

// Installs Qt's Russian translations when the system has them; false otherwise.
bool installQtRussian(QCoreApplication& app);
