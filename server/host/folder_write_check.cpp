/*
 * Says whether a file can be made in a folder, by opening, writing and flushing a temporary probe
 * there.
 */
#include "host/folder_write_check.h"

#include <QDir>
#include <QTemporaryFile>

QString whyNoFileIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".secretaryd-check-XXXXXX")));
    if (!probe.open()) {
        return probe.errorString();
    }
    if (probe.write("\n", 1) != 1 || !probe.flush()) {
        return probe.errorString();
    }
    return {};
}
