#pragma once
// For tests that run secretaryd as a process: a service folder for it, and its service log.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

namespace harness {

// Makes `dir` a service folder on local tables whose consoles' port is `port`; false when a
// file or folder cannot be made.
inline bool makeServiceFolder(const QString& dir, quint16 port) {
    QFile ini(QDir(dir).filePath(QStringLiteral("SecretaryVelmor.ini")));
    return ini.open(QIODevice::WriteOnly) &&
           ini.write("[General]\nMS_SQL=0\nTCP_IP_PORT=" + QByteArray::number(port) + "\n") > 0 &&
           ini.flush() && QDir(dir).mkpath(QStringLiteral("Local Tables"));
}

// The service log of the folder `dir`; empty while there is none.
inline QString serviceLog(const QString& dir) {
    QFile f(QDir(dir).filePath(QStringLiteral("service.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits until the service log of `dir` holds `text`, while `service` runs and for 30 s at most.
inline bool waitForServiceLog(const QString& dir, const QString& text, QProcess& service) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && service.state() == QProcess::Running) {
        if (serviceLog(dir).contains(text)) {
            return true;
        }
        service.waitForFinished(20);
    }
    return serviceLog(dir).contains(text);
}

}  // namespace harness
