#include "error_report.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include "time/tdatetime.h"

namespace errorreport {

QString logText(const QDateTime& when, const QString& message, const QString& details) {
    return QStringLiteral("\r\nВремя возникновения ошибки: ") + tdt::dateTime(when) +
           QStringLiteral("\r\n") + message + QStringLiteral("\r\n\r\n") + details;
}

QString body(const QDateTime& when, const QString& message, const QString& details,
             const QString& userText) {
    return QStringLiteral("Время возникновения ошибки: ") + tdt::dateTime(when) +
           QStringLiteral("\r\n") + message + QStringLiteral("\r\n\r\n") + details +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Сообщение пользователя: ") + userText;
}

QUrl mailto(const QString& reportBody) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(kSupportAddress);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), kSubject);
    q.addQueryItem(QStringLiteral("body"), reportBody);
    url.setQuery(q);
    return url;
}

QString save(const QString& folder, const QDateTime& when, const QString& reportBody) {
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString base =
        QStringLiteral("Porterly-error-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".txt"));
    for (int n = 2; QFile::exists(path); ++n) {
        path = dir.filePath(base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".txt"));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return {};
    }
    f.write(reportBody.toUtf8());
    return f.error() == QFile::NoError ? path : QString();
}

}  // namespace errorreport
