#pragma once
// dlgSaveCSV: where a page's text export goes.

#include <QString>

class QWidget;

// Asks for the export file ("Файлы CSV", extension "csv" added when none is
// typed, asks before overwriting); empty after "Отмена".
QString askExportFile(QWidget* parent);
