#pragma once
// The editor's own texts, shown exactly as they stand.

#include <QString>

namespace sonalet::msg {

inline QString fileNotFound(const QString& name) {
    return QStringLiteral("Файл \"%1\" не найден!").arg(name);
}
inline const QString kUnsupportedFormat = QStringLiteral("Неподдерживаемый формат файла!");
inline const QString kUnknownFormatOpenAnyway =
    QStringLiteral("Неизвестный формат файла!\rОткрыть все равно?");
inline const QString kSaveChangesQuestion =
    QStringLiteral("Звуковые данные были изменены.\rСохранить изменения?");
// A save, or a save of the selection, that failed, with the system's reason.
inline QString writeFailed(const QString& reason) {
    return QStringLiteral("Ошибка записи файла\r") + reason;
}
inline QString writeSelectionFailed(const QString& reason) {
    return QStringLiteral("Ошибка записи файла!\r") + reason;
}
// A file that cannot be read as a WAV file, with the reason on a line of its own: it is no
// regular file, cannot be opened, or is cut short (the texts below).
inline QString readFailed(const QString& name, const QString& reason = {}) {
    const QString text = QStringLiteral("Ошибка чтения файла \"%1\"").arg(name);
    return reason.isEmpty() ? text : text + QLatin1Char('\r') + reason;
}
inline const QString kEmptyFile = QStringLiteral("Файл пуст");
inline QString tooShortForWave(qint64 size) {
    return QStringLiteral("Файл слишком короткий для файла WAV (%1 байт)").arg(size);
}
inline const QString kNoDataChunk = QStringLiteral("В файле нет блока звуковых данных (\"data\")");
inline const QString kShorterThanItsHeaderSays =
    QStringLiteral("Файл короче, чем сказано в его заголовке");

inline const QString kCopyFailed =
    QStringLiteral("Ошибка копирования аудио данных в буфере обмена");
inline const QString kCutCopyFailed =
    QStringLiteral("Ошибка копирования аудио данных в буфер обмена");
inline const QString kNoSoundOnClipboard = QStringLiteral("В буфере обмена нет звуковых данных!!!");
inline const QString kDataMismatch = QStringLiteral("Несоответствие данных!!!");
inline const QString kPasteFailed = QStringLiteral("Ошибка вставки данных из буфер обмена");

inline const QString kOverwriteOutOfRange = QStringLiteral("Ошибка в методе \"formMain.ChModif\".");

inline const QString kBadNumber = QStringLiteral("Указано неверное число!");
inline const QString kNegativeNumber = QStringLiteral("Число не должно быть меньше ноля!");
inline const QString kBadNumberFormat = QStringLiteral("Неправильный формат числа!");
inline QString tooFewSamples(int window) {
    return QStringLiteral("Недостаточно данных для обработки!\r(должно быть больше ") +
           QString::number(window) + QStringLiteral(" сэмплов)");
}

}  // namespace sonalet::msg
