#include "host/service_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "config/service_config.h"

namespace service_folder {

namespace {

const QString kLocalTables = QStringLiteral("Local Tables");

// espeak-ng and sox record about a hundred words; a machine under load takes its time.
constexpr int kPromptWordsTimeoutMs = 10 * 60 * 1000;

// Runs the prompt words script; empty on success, else why it failed.
QString makePromptWords(const QString& audioDir, const QString& programDir, QString* said) {
    const QString script = QDir(programDir).filePath(QString::fromLatin1(kPromptWordsScript));
    if (!QFileInfo(script).isExecutable()) {
        return QStringLiteral("there is no %1").arg(script);
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script, {audioDir, QDir(programDir).filePath(QString::fromLatin1(kPromptWordsList))});
    if (!p.waitForFinished(kPromptWordsTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("%1 did not finish").arg(script);
    }
    *said = QString::fromUtf8(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QStringLiteral("%1 failed: %2").arg(script, *said);
    }
    return {};
}

}  // namespace

bool create(const QString& dir, const QString& programDir, QString* error, QStringList* done) {
    ServiceConfig config(dir);
    if (!QDir().mkpath(QDir(dir).filePath(kLocalTables))) {
        *error =
            QStringLiteral("cannot create the folder %1").arg(QDir(dir).filePath(kLocalTables));
        return false;
    }
    // Voice messages and the database: for the service's user and group only, as the unit's
    // UMask makes what the service creates there.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ExeGroup);
    if (!config.writeDefaults()) {
        *error = QStringLiteral("cannot write %1").arg(config.filePath());
        return false;
    }
    *done << QStringLiteral(
                 "Created the service folder %1 with \"%2\" and the settings %3 "
                 "(every value at its default; the consoles' port is %4).")
                 .arg(dir, kLocalTables, config.filePath())
                 .arg(config.readInt(QStringLiteral("TCP_IP_PORT")).value_or(0));

    const QString audioDir = QDir(dir).filePath(QStringLiteral("Audio Files Bank"));
    QString said;
    if (const QString failed = makePromptWords(audioDir, programDir, &said); failed.isEmpty()) {
        *done << said;
    } else {
        *done << QStringLiteral(
                     "The prompt words were not made (%1): channels cannot speak "
                     "numbers and dates until %2 \"%3\" is run.")
                     .arg(failed, QString::fromLatin1(kPromptWordsScript), audioDir);
    }
    return true;
}

QStringList missingParts(const QString& dir) {
    QStringList lines;
    const ServiceConfig config(dir);
    if (!config.exists()) {
        lines << QStringLiteral(
                     "The folder %1 has no settings file %2: the service will not "
                     "start.")
                     .arg(dir, config.filePath());
    }
    if (!QFileInfo(QDir(dir).filePath(kLocalTables)).isDir()) {
        lines << QStringLiteral(
                     "The folder %1 has no \"%2\": the service will not start on the "
                     "local tables.")
                     .arg(dir, kLocalTables);
    }
    return lines;
}

}  // namespace service_folder
