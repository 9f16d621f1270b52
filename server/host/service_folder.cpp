#include "host/service_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <filesystem>

#include "config/service_config.h"
#include "config/start_settings.h"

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

// Makes the folder `path` and those above it; the system's reason when it cannot.
QString makeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).constData(), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

// The highest of `path` (absolute) and the folders above it that are not there: the first that
// makeFolder() makes. Empty when `path` is there.
QString firstMissing(const QString& path) {
    QString missing;
    for (QString at = QDir::cleanPath(path); !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing = at;
    }
    return missing;
}

// Removes `path` and the folders above it up to `top` (as firstMissing() named it; nothing
// when empty), each only when it is empty; those that are not there are passed over.
void removeFolders(const QString& path, const QString& top) {
    if (top.isEmpty()) {
        return;
    }
    for (QString at = QDir::cleanPath(path); at == top || at.startsWith(top + QLatin1Char('/'));
         at = QFileInfo(at).path()) {
        const QFileInfo info(at);
        if (info.isSymLink() || (info.exists() && !QDir().rmdir(at))) {
            return;
        }
    }
}

// Removes what `folder` holds; links in it are removed, never followed.
void removeEverythingIn(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
}

// The settings may hold ADO_Password: the file becomes readable by its owner only (0600, or
// 0400 where it was read-only to its owner), in place, its owner and contents kept. A
// symbolic link is not followed (its target may be any file of the system) and is left as it
// is. Empty when done or nothing was to be done, else why not; `changed` tells which.
QString makeOwnerOnly(const QString& path, bool* changed) {
    *changed = false;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ELOOP ? QStringLiteral("it is a symbolic link") : qt_error_string(errno);
    }
    struct stat st {};
    int failure = ::fstat(fd, &st) != 0 ? errno : 0;
    const mode_t mode = (st.st_mode & S_IRWXU) | S_IRUSR;
    if (failure == 0 && !S_ISREG(st.st_mode)) {
        failure = EINVAL;
    } else if (failure == 0 && (st.st_mode & 07777) != mode) {
        failure = ::fchmod(fd, mode) != 0 ? errno : 0;
        *changed = failure == 0;
    }
    ::close(fd);
    return failure == 0 ? QString() : qt_error_string(failure);
}

}  // namespace

FolderAsFound::FolderAsFound(const QString& dir) : dir_(dir) {
    existed_ = ::stat(QFile::encodeName(dir).constData(), &found_) == 0;
    empty_ =
        existed_ && S_ISDIR(found_.st_mode) &&
        QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    firstMissing_ = firstMissing(dir);
}

void FolderAsFound::restore() const {
    if (existed_ && !empty_) {
        return;
    }
    const QByteArray path = QFile::encodeName(dir_);
    struct stat now {};
    const bool folder = ::lstat(path.constData(), &now) == 0 && S_ISDIR(now.st_mode);
    if (folder) {
        removeEverythingIn(dir_);
    }
    if (!existed_) {
        removeFolders(dir_, firstMissing_);
        return;
    }
    if (!folder) {
        return;
    }
    if (now.st_uid != found_.st_uid || now.st_gid != found_.st_gid) {
        ::lchown(path.constData(), found_.st_uid, found_.st_gid);
    }
    // After the owner: a change of owner may clear the setgid bit.
    ::chmod(path.constData(), found_.st_mode & 07777);
}

bool create(const QString& dir, const QString& programDir, QString* error, QStringList* done) {
    ServiceConfig config(dir);
    // A folder left as it was found can be taken again once the cause is mended.
    const FolderAsFound asFound(dir);
    if (const QString why = makeFolder(dir); !why.isEmpty()) {
        *error =
            QStringLiteral("cannot create the folder %1: %2; nothing was installed.").arg(dir, why);
        asFound.restore();
        return false;
    }
    // Voice messages and the database: for the service's user and group only, as the unit's
    // UMask makes what the service creates there.
    if (!QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup)) {
        *error = QStringLiteral(
                     "cannot make the folder %1 private to its owner and group; "
                     "nothing was installed.")
                     .arg(dir);
        asFound.restore();
        return false;
    }
    const QString localTables = QDir(dir).filePath(kLocalTables);
    if (const QString why = makeFolder(localTables); !why.isEmpty()) {
        *error = QStringLiteral("cannot create the folder %1: %2; nothing was installed.")
                     .arg(localTables, why);
        asFound.restore();
        return false;
    }
    if (const auto written = config.writeDefaults(); !written) {
        *error = QStringLiteral("cannot write %1: %2; nothing was installed.")
                     .arg(config.filePath(), written.error);
        asFound.restore();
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

std::optional<Taken> classify(const QString& dir, QString* error) {
    const QFileInfo info(dir);
    if (!info.exists()) {
        return Taken::New;
    }
    if (!info.isDir()) {
        *error = QStringLiteral("%1 is not a folder; nothing was installed.").arg(dir);
        return std::nullopt;
    }
    if (QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        return Taken::Empty;
    }
    const ServiceConfig config(dir);
    if (!config.exists()) {
        *error = QStringLiteral(
                     "%1 holds files but no settings file %2: it is no service folder, and "
                     "nothing was installed (name a new or empty folder to have one made).")
                     .arg(dir, config.filePath());
        return std::nullopt;
    }
    startsettings::Values values;
    if (const auto fault = startsettings::read(config, &values)) {
        *error = fault->operatorLine(config.filePath()) +
                 QStringLiteral(": the service would not start; nothing was installed.");
        return std::nullopt;
    }
    return Taken::ServiceFolder;
}

bool prepare(const QString& dir, Taken taken, const QString& programDir, QString* error,
             QStringList* done) {
    if (taken != Taken::ServiceFolder) {
        return create(dir, programDir, error, done);
    }
    const QString localTables = QDir(dir).filePath(kLocalTables);
    if (!QFileInfo(localTables).isDir()) {
        if (!QDir().mkdir(localTables)) {
            *error = QStringLiteral("cannot create the folder %1; nothing was installed.")
                         .arg(localTables);
            return false;
        }
        *done << QStringLiteral("Created the folder %1.").arg(localTables);
    }
    const QString settings = ServiceConfig(dir).filePath();
    bool changed = false;
    if (const QString why = makeOwnerOnly(settings, &changed); !why.isEmpty()) {
        *done << QStringLiteral(
                     "%1 was left as it is (%2): make it readable by the service's user only, "
                     "as it may hold ADO_Password.")
                     .arg(settings, why);
    } else if (changed) {
        *done << QStringLiteral(
                     "%1 is now readable by the service's user only: it may hold ADO_Password.")
                     .arg(settings);
    }
    return true;
}

}  // namespace service_folder
