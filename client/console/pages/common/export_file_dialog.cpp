/*
 * Runs a modal save dialog for a CSV export and gives the chosen path, or an empty string on
 * cancel or when no file was chosen.
 */
#include "export_file_dialog.h"

#include <QFileDialog>

QString askExportFile(QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Сохранить в файл CSV"));
    dlg.setObjectName(QStringLiteral("dlgSaveCSV"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(QStringLiteral("Файлы CSV (*.csv)"));
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return {};
    }
    return dlg.selectedFiles().first();
}
