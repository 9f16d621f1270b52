#pragma once
// What the console and the audio editor say of a file whose save a crash cut off and whose
// earlier content could not be put back (files/leftovers.h): where that content is, and why.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace wholefile {

// `failed` as Cleared::notPutBack gives it for the file `name` ("copy: reason", in its folder).
inline QString cutSaveNotPutBackText(const QString& name, const QStringList& failed) {
    const QDir folder = QFileInfo(name).absoluteDir();
    QStringList where;
    for (const QString& line : failed) {
        where << folder.filePath(line);
    }
    return QStringLiteral(
               "Сохранение файла \"%1\" было прервано, и файл может быть неполным. "
               "Его прежнее содержимое вернуть не удалось, оно сохранено в файле:\r%2")
        .arg(name, where.join(QLatin1Char('\r')));
}

}  // namespace wholefile
