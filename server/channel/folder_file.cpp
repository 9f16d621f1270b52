#include "channel/folder_file.h"

#include <QDir>
#include <QFileInfo>

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32) {
            return false;
        }
    }
    return true;
}

QString pathInFolder(const QString& folder, const QString& name) {
    if (!isBareFileName(name)) {
        return {};
    }
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name))) {
        return dir.filePath(name);
    }
    // Program parameters reach the channel thread upper-cased, while the files keep the
    // case they were stored with: the name is matched without regard to case, as the
    // recorder's own platform always did.
    const QStringList found = dir.entryList({}, QDir::Files | QDir::Hidden);
    for (const QString& entry : found) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return dir.filePath(name);
}
