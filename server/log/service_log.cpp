#include "log/service_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "time/clock.h"
#include "time/tdatetime.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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
    const QString when = tdt::dateTime(appClock().now()).leftJustified(36, QLatin1Char(' '));
    return QLatin1Char(' ') + rule + kCrLf + QLatin1Char(' ') + band + kCrLf +
           QStringLiteral("// Новый запуск службы Автосекретарь Velmor \\\\") + kCrLf +
           QStringLiteral("\\\\ Время: ") + when + QStringLiteral("//") + kCrLf + QLatin1Char(' ') +
           band + kCrLf + QLatin1Char(' ') + rule + kCrLf;
}

}  // namespace

qint64 MyGetFileSize(const QString& path) {
    const QFileInfo info(path);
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
    if (MyGetFileSize(logPath) > kMaxSize) {
        const QString backup = dir.filePath(QStringLiteral("backup.log"));
        QFile::remove(backup);
        if (QFile::copy(logPath, backup)) {
            QFile::remove(logPath);
        } else {
            // Without a backup the old log is still dropped, so the file cannot grow without bound.
            QFile::remove(logPath);
        }
    }
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok;
}

void ServiceLog::write(const QString& type, const QString& routine, const QString& params,
                       const QString& message) {
    appendText(entryText(type, routine, params, message));
}

void ServiceLog::writeBanner() {
    appendText(bannerText());
}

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
