#include "settings/ini_settings.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <algorithm>
#include <cerrno>

#include "files/read_regular.h"
#include "settings/ini_text.h"
#include "time/clock.h"

namespace {

// How long a save waits for another program's save of the file to end: a save takes
// milliseconds, and a lock whose program has gone is taken over at once.
constexpr int64_t kLockWaitMs = 10 * 1000;
constexpr int64_t kLockRetryMs = 20;

// Why no file of a lock's few lines can be made in `folder` (a full disk, a file size limit,
// a folder closed to this user), as the system says it; empty when one can. The file tried
// has no name, so that nothing of it is left, even when the program is killed.
QString whyNoLockIn(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno == EOPNOTSUPP || errno == EISDIR ? QString() : qt_error_string(errno);
    }
    // A write that takes only part of the bytes gives no reason: the rest is written again.
    const QByteArray lines(256, '\n');
    ssize_t n = 0;
    for (qsizetype done = 0; done < lines.size(); done += n) {
        n = ::write(fd, lines.constData() + done, size_t(lines.size() - done));
        if (n <= 0) {
            const int why = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return qt_error_string(why);
        }
    }
    ::close(fd);
    return {};
}

// Takes `lock`, waiting up to kLockWaitMs of the clock's time while another program holds it;
// empty when taken, else why not.
QString take(QLockFile& lock, const QString& lockPath) {
    Clock& clock = appClock();
    const int64_t deadline = clock.elapsedMs() + kLockWaitMs;
    while (!lock.tryLock(0)) {
        const int64_t left = deadline - clock.elapsedMs();
        if (lock.error() == QLockFile::LockFailedError && left > 0) {
            clock.sleepFor(std::min(kLockRetryMs, left));
            continue;
        }
        if (lock.error() == QLockFile::LockFailedError) {
            return QStringLiteral("another program is saving it and has held its lock %1 for %2 s")
                .arg(QDir::toNativeSeparators(lockPath))
                .arg(kLockWaitMs / 1000);
        }
        // The lock file cannot be made: for the reason a file there cannot be, which QLockFile
        // does not tell.
        const QString why = whyNoLockIn(QFileInfo(lockPath).absolutePath());
        return !why.isEmpty() ? why
                              : QStringLiteral("its lock %1 cannot be made")
                                    .arg(QDir::toNativeSeparators(lockPath));
    }
    return {};
}

}  // namespace

IniSettings::IniSettings(const QString& path) : path_(path) {
    // QSettings opens the file by its name and would wait on a FIFO there for ever: whatever
    // is no regular file is refused first (a FIFO put in its place in the moment between the
    // two opens is not).
    files::ReadRefusal refusal;
    QFile file;
    if (!files::openRegular(file, path, &refusal)) {
        if (!refusal.notThere()) {
            readError_ = refusal.reasonRu();
        }
        return;
    }
    const QSettings stored(path, QSettings::IniFormat);
    for (const QString& name : stored.allKeys()) {
        values_.insert(name, stored.value(name));
    }
}

void IniSettings::setValue(const QString& name, const QVariant& value) {
    values_.insert(name, value);
    unsaved_.insert(name, value);
}

wholefile::Result IniSettings::save() {
    if (unsaved_.isEmpty()) {
        return {};
    }
    std::vector<std::pair<QString, QByteArray>> lines;
    for (auto it = unsaved_.cbegin(); it != unsaved_.cend(); ++it) {
        QString why;
        const auto text = initext::stored(it.value(), &why);
        if (!text) {
            return wholefile::Result::failed(it.key() + QStringLiteral(": ") + why);
        }
        lines.emplace_back(it.key(), *text);
    }
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        return wholefile::Result::failed(QStringLiteral("its folder cannot be made"));
    }
    // The lock QSettings takes to save the file, held from the reading to the replacing, so
    // that no save of the other program (or of QSettings) comes in between and is lost.
    const QString lockPath = path_ + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (const QString why = take(lock, lockPath); !why.isEmpty()) {
        return wholefile::Result::failed(why);
    }
    // The file as it is now: the other program may have saved its values since this one read it.
    files::ReadRefusal refusal;
    const auto read = files::readRegular(path_, &refusal);
    if (!read && !refusal.notThere()) {
        return wholefile::Result::failed(refusal.text());
    }
    const QByteArray before = read.value_or(QByteArray());
    const wholefile::Result written = wholefile::write(path_, initext::withValues(before, lines));
    if (written) {
        unsaved_.clear();
    }
    return written;
}

QString consoleSettingsPath() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Porterly Velmor"))
        .fileName();
}

QString settingsNotReadText(const QString& path, const QString& reason) {
    return QStringLiteral("Ошибка чтения файла \"%1\". Настройки не прочитаны.\r%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString settingsNotSavedText(const QString& path, const QString& reason) {
    return QStringLiteral("Ошибка записи в файл \"%1\". Настройки не сохранены.\r%2")
        .arg(QDir::toNativeSeparators(path), reason);
}
