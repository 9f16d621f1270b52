/*
 * Shows a Qt (not native) open dialog for one existing file, with a WAV filter and an all-files
 * filter and its own label texts, and returns the chosen path or an empty string.
 */
#include "audio_file_dialog.h"

#include <QFileDialog>

namespace flowchart::ui {

QString dlgOpenAudio(QWidget* owner, const QString& current) {
    QFileDialog dlg(owner, QStringLiteral("Выбрать аудиофайл"));
    dlg.setObjectName(QStringLiteral("dlgOpenAudio"));
    // The label texts set below take effect only on the Qt dialog, not on a native one.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters({QStringLiteral("Аудио WAV (*.wav)"), QStringLiteral("Все файлы (*)")});
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    // With an empty current path the dialog opens at its default folder.
    if (!current.isEmpty()) {
        dlg.selectFile(current);
    }
    // A cancel, or an accept with no file, returns an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return {};
    }
    return dlg.selectedFiles().constFirst();
}

}  // namespace flowchart::ui
