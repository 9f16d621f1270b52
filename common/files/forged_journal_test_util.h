#pragma once
// For tests: a journal of a save in place (files/earlier_copy.h) that someone who may only read
// the file puts beside it, whole and with a valid trailer, claiming that a save of the file was
// cut off after its first bytes: put back, it would write `planted` into the file.

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "files/earlier_copy.h"
#include "files/leftover_names.h"
#include "files/unique_fd.h"

// Puts the journal (of `program`'s naming) beside `file` as this process's user; empty when
// done, else why not.
inline QString forgeJournal(const QString& file, const QByteArray& planted,
                            const QString& program = QStringLiteral("sonalet")) {
    QFile current(file);
    if (!current.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the file");
    }
    const QByteArray now = current.readAll();
    const QDir folder = QFileInfo(file).dir();
    const QString journal =
        folder.filePath(wholefile::earlierCopyName(QFileInfo(file).fileName(), program));
    const QString earlier = folder.filePath(QStringLiteral("forged-earlier"));
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (!put(journal, now.left(planted.size())) ||
        !put(earlier, planted + now.mid(planted.size()))) {
        return QStringLiteral("cannot write");
    }
    const wholefile::UniqueFd j(::open(QFile::encodeName(journal).constData(), O_RDWR));
    const wholefile::UniqueFd e(::open(QFile::encodeName(earlier).constData(), O_RDONLY));
    QString why;
    const bool made = wholefile::appendEarlierContent(j.get(), planted.size(), e.get(),
                                                      QFileInfo(file).fileName(), &why) >= 0;
    QFile::remove(earlier);
    return made ? QString() : why;
}
