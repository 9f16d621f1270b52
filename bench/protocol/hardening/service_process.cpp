/*
 * Runs secretaryd as a child process for one case. start tries up to five times; each try picks a
 * free random port, writes the ini and a fresh log into the temporary folder, launches the binary
 * found beside this program, and polls the log until the service reports its port open. The
 * destructor ends the service with SIGTERM, then kills it if needed. residentMiB reads the child's
 * memory from /proc.
 */
#include "service_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>
#include <csignal>
#include <cstdio>

bool ServiceProcess::start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (startOnce()) {
            return true;
        }
        // Each failed try picks a new port in startOnce.
        std::fprintf(stderr, "secretaryd did not start on port %d; trying another\n", port_);
    }
    return false;
}

ServiceProcess::~ServiceProcess() {
    if (process_.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        // The service gets 20 s to stop on SIGTERM before it is killed.
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QString ServiceProcess::log() const {
    QFile f(dir_.filePath(QStringLiteral("service.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

double ServiceProcess::residentMiB() const {
    QFile f(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // VmRSS is in kB: "VmRSS:   51200 kB" gives 51200 / 1024 = 50 MiB.
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

// A port below the system's range for outgoing connections, so that none of the attackers'
// own connections (thousands, some still closing) can be holding it.
bool ServiceProcess::startOnce() {
    for (int tries = 0; tries < 100; ++tries) {
        // The probe only checks that the port is free; it goes out of scope at the end of the loop
        // body, releasing the port before the service binds it.
        QTcpServer probe;
        const auto candidate =
            static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        if (probe.listen(QHostAddress::Any, candidate)) {
            port_ = candidate;
            break;
        }
    }
    QFile ini(dir_.filePath(QStringLiteral("SecretaryVelmor.ini")));
    // port_ is still 0 when none of the 100 ports could be listened on.
    if (port_ == 0 || !ini.open(QIODevice::WriteOnly)) {
        return false;
    }
    ini.write(QStringLiteral("[General]\nMS_SQL=0\nTCP_IP_PORT=%1\n").arg(port_).toLatin1());
    ini.close();
    // Removes a previous try's log so its open-port line cannot be matched again.
    QFile::remove(dir_.filePath(QStringLiteral("service.log")));
    QDir(dir_.path()).mkdir(QStringLiteral("Local Tables"));
    process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/secretaryd"));
    process_.setArguments({QStringLiteral("--dir"), dir_.path()});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) {
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for up to 30 s, and stops early when the process exits.
    while (t.elapsed() < 30000 && process_.state() == QProcess::Running) {
        if (log().contains(QStringLiteral("TCP/IP порт открыт"))) {
            return true;
        }
        QThread::msleep(20);
    }
    if (process_.state() == QProcess::Running) {
        process_.kill();
    }
    process_.waitForFinished(5000);
    return false;
}
