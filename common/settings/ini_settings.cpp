#include "settings/ini_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "settings/ini_text.h"

IniSettings::IniSettings(const QString& path) : path_(path) {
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
    // The file as it is now: the other program may have saved its values since this one read it.
    QFile file(path_);
    QByteArray before;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            return wholefile::Result::failed(QStringLiteral("cannot be read: ") +
                                             file.errorString());
        }
        before = file.readAll();
    } else if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        return wholefile::Result::failed(QStringLiteral("its folder cannot be made"));
    }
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

QString settingsNotSavedText(const QString& path, const QString& reason) {
    return QStringLiteral("Ошибка записи в файл \"%1\". Настройки не сохранены.\r%2")
        .arg(QDir::toNativeSeparators(path), reason);
}
