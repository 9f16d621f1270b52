#include "host/systemd_unit.h"

#include <QFile>
#include <QProcess>
#include <QThread>

namespace systemd_unit {

namespace {

const QString kUnitPath = QStringLiteral("/etc/systemd/system/") + QString::fromLatin1(kUnitName);

int systemctl(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral("systemctl"), args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        return -1;
    }
    if (out) {
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// systemd quotes arguments with double quotes and backslash escapes.
QString quoted(const QString& arg) {
    QString q = arg;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString unitText(const QString& program, const QString& serviceDir) {
    return QStringLiteral(
               "[Unit]\n"
               "Description=Автосекретарь Velmor\n"
               "After=network.target\n\n"
               "[Service]\n"
               "Type=simple\n"
               "ExecStart=%1 --dir %2\n"
               "KillSignal=SIGTERM\n"
               "TimeoutStopSec=60\n\n"
               "[Install]\n"
               "WantedBy=multi-user.target\n")
        .arg(quoted(program), quoted(serviceDir));
}

QString findSwitch(const QStringList& args) {
    for (const QString& a : args) {
        QString word = a;
        if (word.startsWith(QStringLiteral("--"))) {
            word = word.mid(2);
        } else if (word.startsWith(QLatin1Char('/'))) {
            word = word.mid(1);
        }
        word = word.toLower();
        if (word == QLatin1String("install") || word == QLatin1String("uninstall") ||
            word == QLatin1String("start")) {
            return word;
        }
    }
    return {};
}

bool serviceIsActive() {
    QString state;
    systemctl({QStringLiteral("is-active"), QString::fromLatin1(kUnitName)}, &state);
    return !state.isEmpty() && state != QLatin1String("inactive") &&
           state != QLatin1String("failed") && state != QLatin1String("unknown");
}

bool stopService(int timeoutMs) {
    if (systemctl({QStringLiteral("stop"), QStringLiteral("--no-block"),
                   QString::fromLatin1(kUnitName)}) != 0) {
        return false;
    }
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (!serviceIsActive()) {
            return true;
        }
        QThread::msleep(100);
    }
    return !serviceIsActive();
}

bool startService() {
    return systemctl({QStringLiteral("start"), QStringLiteral("--no-block"),
                      QString::fromLatin1(kUnitName)}) == 0;
}

bool install(const QString& program, const QString& serviceDir, QString* error) {
    QFile f(kUnitPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = f.errorString();
        return false;
    }
    f.write(unitText(program, serviceDir).toUtf8());
    f.close();
    systemctl({QStringLiteral("daemon-reload")});
    if (systemctl({QStringLiteral("enable"), QString::fromLatin1(kUnitName)}) != 0) {
        *error = QStringLiteral("systemctl enable failed");
        return false;
    }
    return true;
}

bool uninstall(QString* error) {
    systemctl({QStringLiteral("disable"), QString::fromLatin1(kUnitName)});
    if (QFile::exists(kUnitPath) && !QFile::remove(kUnitPath)) {
        *error = QStringLiteral("cannot remove ") + kUnitPath;
        return false;
    }
    systemctl({QStringLiteral("daemon-reload")});
    return true;
}

}  // namespace systemd_unit
