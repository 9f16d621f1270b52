/*
 * Appends error entries to a log file in the folder set by init, through one process-wide
 * instance. write builds each whole entry in memory, with the banner in front when one is pending,
 * and appends it with one checked write. bannerPending_ and failing_ are cleared only after a full
 * write, so the next entry still gets the banner after a lost first entry, and standard error
 * hears about only the first failure of each run.
 */
#include "log_file.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <utility>

#include "files/write_all.h"
#include "time/clock.h"
#include "time/tdatetime.h"

void LogFile::init(const QString& folder) {
    folder_ = folder;
    bannerPending_ = true;
}

QString LogFile::path() const {
    return QDir(folder_).filePath(QStringLiteral("Porterly.log"));
}

void LogFile::write(const QString& text) {
    // Before init, or with an empty folder, entries are dropped without a word.
    if (folder_.isEmpty()) {
        return;
    }
    QString entry;
    if (bannerPending_) {
        entry += QLatin1Char(' ') + QString(20, QLatin1Char('/')) + QString(20, QLatin1Char('\\')) +
                 QStringLiteral("\n | ------------------------------------ |\n ") +
                 QString(20, QLatin1Char('\\')) + QString(20, QLatin1Char('/')) +
                 QStringLiteral("\n\n");
    }
    // The time comes from appClock, so tests can fix it. Milliseconds are appended unpadded, so 45
    // ms shows as ".45".
    const QDateTime now = appClock().now();
    entry += QStringLiteral(" Время: ") + tdt::dateTime(now) + QLatin1Char('.') +
             QString::number(now.time().msec()) + QStringLiteral("\n Сообщение: ") + text +
             QStringLiteral("\n ") + QString(40, QLatin1Char('-')) + QStringLiteral("\n\n");
    const QByteArray bytes = entry.toUtf8();
    // mkpath's result is not checked; a missing folder shows up as a failed open.
    QDir().mkpath(folder_);
    QFile f(path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return failed(f.errorString());
    }
    // A short write counts as a failure, just like a failed open.
    if (files::writeAll(f, bytes) != bytes.size()) {
        return failed(f.errorString());
    }
    bannerPending_ = false;
    failing_ = false;
}

void LogFile::failed(const QString& reason) {
    // exchange returns the previous value, so only the first failure after a success is reported.
    if (std::exchange(failing_, true)) {
        return;
    }
    const QString line = QStringLiteral(
                             "porterly: cannot write the log %1: %2 (the failures that follow "
                             "are not said until one succeeds)\n")
                             .arg(path(), reason);
    // The flush makes the line appear even if the process ends right after.
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

LogFile& LogFile::instance() {
    // A function-local static, created on the first call.
    static LogFile log;
    return log;
}
