#include "log_file.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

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
    if (folder_.isEmpty()) {
        return;
    }
    QDir().mkpath(folder_);
    QFile f(path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        return;
    }
    QTextStream out(&f);
    if (bannerPending_) {
        out << ' ' << QString(20, QLatin1Char('/')) << QString(20, QLatin1Char('\\')) << '\n';
        out << " | ------------------------------------ |\n";
        out << ' ' << QString(20, QLatin1Char('\\')) << QString(20, QLatin1Char('/')) << '\n';
        out << '\n';
        bannerPending_ = false;
    }
    const QDateTime now = appClock().now();
    out << " Время: " << tdt::dateTime(now) << '.' << now.time().msec() << '\n';
    out << " Сообщение: " << text << '\n';
    out << ' ' << QString(40, QLatin1Char('-')) << '\n';
    out << '\n';
}

LogFile& LogFile::instance() {
    static LogFile log;
    return log;
}
