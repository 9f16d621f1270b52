/*
 * Appends entries and start banners to service.log in a folder set at run time, under one mutex so
 * threads cannot interleave them. Each text is built whole first; appendText then moves an
 * oversized log to backup.log, appends the UTF-8 bytes, cuts a short write back, and reports
 * failures through the WriteFailures member. The free functions all write through the one shared
 * instance.
 */
#include "log/service_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "files/write_all.h"
#include "time/clock.h"
#include "time/tdatetime.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The eight CRLF-ended lines of an entry: time, type, routine, parameters, message, a blank line,
// a rule of 40 dashes, and another blank line.
QString entryText(const QString& type, const QString& routine, const QString& params,
                  const QString& message) {
    const QString when = tdt::dateTime(appClock().now());
    return QStringLiteral("  Время: ") + when + kCrLf + QStringLiteral("  Тип сообщения: ") + type +
           kCrLf + QStringLiteral("  Функция/процедура: ") + routine + kCrLf +
           QStringLiteral("  Вх. парамерты: ") + params + kCrLf + QStringLiteral("  Сообщение: ") +
           message + kCrLf + kCrLf + QStringLiteral("  ") + QString(40, QLatin1Char('-')) + kCrLf +
           kCrLf;
}

QString bannerText() {
    const QString rule = QStringLiteral("+") + QString(44, QLatin1Char('=')) + QStringLiteral("+");
    const QString band = QStringLiteral("|") + QString(44, QLatin1Char('=')) + QStringLiteral("|");
    // Padded to 36 characters so the closing "//" lines up: an 18-character time such as
    // 07.03.2026 9:05:03 is followed by 18 spaces.
    const QString when = tdt::dateTime(appClock().now()).leftJustified(36, QLatin1Char(' '));
    return QLatin1Char(' ') + rule + kCrLf + QLatin1Char(' ') + band + kCrLf +
           QStringLiteral("// Новый запуск службы Автосекретарь Velmor \\\\") + kCrLf +
           QStringLiteral("\\\\ Время: ") + when + QStringLiteral("//") + kCrLf + QLatin1Char(' ') +
           band + kCrLf + QLatin1Char(' ') + rule + kCrLf;
}

}  // namespace

qint64 MyGetFileSize(const QString& path) {
    const QFileInfo info(path);
    // Anything that is not a regular file, a missing path included, counts as 0 bytes, so it never
    // triggers the move to backup.log.
    return info.isFile() ? info.size() : 0;
}

void ServiceLog::setFolder(const QString& folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
}

QString ServiceLog::folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

QString ServiceLog::path() const {
    std::lock_guard lock(mutex_);
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(QStringLiteral("service.log"));
}

bool ServiceLog::appendText(const QString& text) {
    std::lock_guard lock(mutex_);
    if (folder_.isEmpty()) {
        return false;
    }
    const QDir dir(folder_);
    const QString logPath = dir.filePath(QStringLiteral("service.log"));
    // Strictly greater: a log of exactly kMaxSize bytes is still appended to, so the entry that
    // crosses the limit stays in this file and the move happens on the next call.
    if (MyGetFileSize(logPath) > kMaxSize) {
        // Renamed over the backup, not copied: that needs no room on the disk, so the old log
        // is never lost to a copy that did not fit. When even that fails the old log is
        // dropped, so that the file cannot grow without bound.
        const QString backup = dir.filePath(QStringLiteral("backup.log"));
        if (std::rename(QFile::encodeName(logPath).constData(),
                        QFile::encodeName(backup).constData()) != 0) {
            QFile::remove(logPath);
        }
    }
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        failures_.failed(logPath, file.errorString());
        return false;
    }
    const qint64 before = file.size();
    const QByteArray bytes = text.toUtf8();
    if (files::writeAll(file, bytes) != bytes.size()) {
        const QString why = file.errorString();
        // What went in of the entry goes again: an entry is whole or not there.
        file.resize(before);
        failures_.failed(logPath, why);
        return false;
    }
    // Tells WriteFailures that writing works again, so that a later failure is reported once more.
    failures_.succeeded();
    return true;
}

void ServiceLog::write(const QString& type, const QString& routine, const QString& params,
                       const QString& message) {
    appendText(entryText(type, routine, params, message));
}

void ServiceLog::writeBanner() {
    appendText(bannerText());
}

// A function-local static, built on first use; its folder is empty until setFolder is called, so
// writes before that are dropped.
ServiceLog& ServiceLog::instance() {
    static ServiceLog log;
    return log;
}

void WriteLogMsg(const QString& type, const QString& routine, const QString& params,
                 const QString& message) {
    ServiceLog::instance().write(type, routine, params, message);
}

void NewServiceStart() {
    ServiceLog::instance().writeBanner();
}
