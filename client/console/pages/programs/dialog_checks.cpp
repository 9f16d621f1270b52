/*
 * Turns what a dialog shows into the message that keeps it open, or an empty text, and builds the
 * properties record with its name and note cut to the catalogue's lengths.
 */
#include "dialog_checks.h"

#include "text/cp1251.h"

namespace dialogchecks {

QString saveLoadProblem(bool save, bool programs, const QString& name, bool itemSelected) {
    const QString kind = programs ? QStringLiteral("программ") : QStringLiteral("подпрограмм");
    const QString trimmed = name.trimmed();
    // A load without a selected list item asks for a name even when the name box holds text.
    if (trimmed.isEmpty() || (!save && !itemSelected)) {
        return QStringLiteral("Укажите имя ") + kind + QStringLiteral("ы!");
    }
    // The length is counted on the trimmed name, so surrounding blanks never make a name too long.
    if (save && trimmed.size() > prgrec::kNameChars) {
        return QStringLiteral("Имя %1ы не может быть длиннее %2 символов!")
            .arg(kind)
            .arg(prgrec::kNameChars);
    }
    if (save && !cp1251::fits(trimmed)) {
        return QStringLiteral("Имя %1ы содержит символы, которых нет в кодировке Windows-1251!")
            .arg(kind);
    }
    return {};
}

QString propertiesProblem(bool program, const QString& name) {
    if (!name.trimmed().isEmpty()) {
        return {};
    }
    return program ? QStringLiteral("Введите имя программы!")
                   : QStringLiteral("Введите имя подпрограммы!");
}

TPrgRec applyProperties(TPrgRec rec, const QString& name, const QString& notice, bool isExclusive) {
    rec.name = name.left(prgrec::kNameChars);
    rec.notice = notice.left(prgrec::kNoticeChars);
    rec.isExclusive = isExclusive;
    return rec;
}

}  // namespace dialogchecks
