#pragma once
// What the console and the audio editor say, once, of a file they open whose save a crash cut
// off (files/leftovers.h): that its earlier content came back, or where that content is kept
// and why it did not come back; of a journal beside it that another user, who may not write the
// file, left; and of what lies beside a file they open or save that they cannot remove.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "files/leftovers.h"

namespace wholefile {

struct CutSaveText {
    QString text;  // empty: nothing to say
    bool warning = false;
};

// What lies beside the file `name` that could not be removed (Cleared::notes, Result::notes),
// for the user; empty when nothing does.
inline QString leftBesideText(const QString& name, const QStringList& notes) {
    if (notes.isEmpty()) {
        return {};
    }
    return QStringLiteral("Рядом с файлом \"%1\" остались файлы, которые не удалось удалить:\r%2")
        .arg(name, notes.join(QLatin1Char('\r')));
}

// What `settled` (settle() of the file `name`) did, for the user.
inline CutSaveText cutSaveText(const QString& name, const Cleared& settled) {
    const QDir folder = QFileInfo(name).absoluteDir();
    const auto paths = [&folder](const QStringList& names) {
        QStringList where;
        for (const QString& n : names) {
            where << QDir::toNativeSeparators(folder.filePath(n));
        }
        return where.join(QLatin1Char('\r'));
    };
    QStringList said;
    if (!settled.putBack.isEmpty()) {
        said << QStringLiteral(
                    "Сохранение файла \"%1\" было прервано. Файлу возвращено его "
                    "прежнее содержимое.")
                    .arg(name);
    }
    if (!settled.keptAside.isEmpty()) {
        said << QStringLiteral(
                    "Сохранение файла \"%1\" было прервано, а затем файл был заменён, "
                    "поэтому его прежнее содержимое не возвращено. Оно сохранено в "
                    "файле:\r%2")
                    .arg(name, paths(settled.keptAside));
    }
    if (!settled.notPutBack.isEmpty()) {
        said << QStringLiteral(
                    "Сохранение файла \"%1\" было прервано, и файл может быть "
                    "неполным. Его прежнее содержимое вернуть не удалось, оно "
                    "сохранено в файле:\r%2")
                    .arg(name, paths(settled.notPutBack));
    }
    if (!settled.foreign.isEmpty()) {
        QStringList journals;
        for (const QString& line : settled.foreign) {
            journals << line.left(line.lastIndexOf(QStringLiteral(": ")));
        }
        said << QStringLiteral(
                    "Рядом с файлом \"%1\" лежит копия его содержимого, которую сделал "
                    "пользователь, не имеющий права изменять этот файл. Файл оставлен как есть, "
                    "копия в него не возвращена:\r%2")
                    .arg(name, paths(journals));
    }
    if (const QString left = leftBesideText(name, settled.notes); !left.isEmpty()) {
        said << left;
    }
    return {said.join(QStringLiteral("\r\r")), !settled.keptAside.isEmpty() ||
                                                   !settled.notPutBack.isEmpty() ||
                                                   !settled.foreign.isEmpty()};
}

}  // namespace wholefile
