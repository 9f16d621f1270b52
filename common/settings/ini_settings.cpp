#include "settings/ini_settings.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <cerrno>

#include "files/folder_sweeps.h"
#include "files/leftovers.h"
#include "files/read_regular.h"
#include "settings/ini_text.h"

namespace {

// How long a save waits for another program's save of the file to end: a save takes
// milliseconds.
constexpr int64_t kOtherSaveWaitMs = 10 * 1000;

// The values the INI text `bytes` holds, as QSettings reads them: it parses a private copy, so
// that it opens no file a person can place.
QMap<QString, QVariant> valuesOf(const QByteArray& bytes) {
    QMap<QString, QVariant> values;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        return values;
    }
    const QSettings stored(copy.fileName(), QSettings::IniFormat);
    for (const QString& name : stored.allKeys()) {
        values.insert(name, stored.value(name));
    }
    return values;
}

// Makes the file, empty, where there is none yet, so that every save locks the file itself.
bool makeWhereNone(const QString& path, QString* why) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) {
        return true;
    }
    *why = qt_error_string(errno);
    return false;
}

}  // namespace

IniSettings::IniSettings(const QString& path) : path_(path) {
    // A save of the file that a crash cut off gives it its earlier content back first, so that
    // no value is read from a cut file; what dead saves of the other programs left beside it goes.
    // A FIFO is never waited on.
    const QString target = wholefile::targetOf(path, true);
    wholefile::settle(target);
    wholefile::clearDeadSavesBeside(target);
    files::ReadRefusal refusal;
    const std::optional<QByteArray> bytes = files::readRegular(path, &refusal);
    if (!bytes) {
        if (!refusal.notThere()) {
            readError_ = refusal.reasonRu();
        }
        return;
    }
    values_ = valuesOf(*bytes);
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
    if (QString why; !makeWhereNone(path_, &why)) {
        return wholefile::Result::failed(why);
    }
    // The writer locks the file and settles it before the file is read: the other program's
    // values saved since this one read it, and nothing a cut save left, go into this save.
    wholefile::Options options;
    options.waitForOtherSaveMs = kOtherSaveWaitMs;
    wholefile::Writer writer(path_, options);
    if (writer.open()) {
        if (const std::optional<QByteArray> before = writer.currentContent()) {
            if (writer.write(initext::withValues(*before, lines))) {
                writer.commit();
            }
        }
    }
    wholefile::clearDeadSavesBeside(writer.target(), wholefile::SweepFor::Save);
    wholefile::Result written = writer.result();
    written.notes = writer.notes();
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
