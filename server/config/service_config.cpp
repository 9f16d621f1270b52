#include "config/service_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include "default_settings.h"

namespace {

// The values live in the [General] section so that the file reads as a flat list.
std::optional<QString> rawValue(const QString& path, const QString& name) {
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    QSettings s(path, QSettings::IniFormat);
    const QVariant v = s.value(name);
    if (!v.isValid()) {
        return std::nullopt;
    }
    return v.toString();
}

}  // namespace

ServiceConfig::ServiceConfig(const QString& serviceDir)
    : path_(QDir(serviceDir).filePath(QString::fromLatin1(kFileName))) {}

bool ServiceConfig::exists() const {
    return QFileInfo::exists(path_);
}

QByteArray ServiceConfig::defaultText() {
    return QByteArray(kDefaultSettingsText);
}

bool ServiceConfig::writeDefaults() {
    if (exists()) {
        return true;
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(defaultText());
    // The file will hold the database password: readable by the service's user only.
    return f.commit() &&
           QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<int> ServiceConfig::readInt(const QString& name) const {
    const auto raw = rawValue(path_, name);
    return raw ? parseInt(*raw) : std::nullopt;
}

std::optional<bool> ServiceConfig::readBool(const QString& name) const {
    const auto raw = rawValue(path_, name);
    return raw ? parseBool(*raw) : std::nullopt;
}

std::optional<int> ServiceConfig::parseInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> ServiceConfig::parseBool(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true")) {
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<QString> ServiceConfig::readString(const QString& name) const {
    return rawValue(path_, name);
}

bool ServiceConfig::writeValues(const std::vector<Value>& values) {
    QSettings s(path_, QSettings::IniFormat);
    for (const Value& v : values) {
        s.setValue(v.name, v.text);
    }
    s.sync();  // QSettings writes through a temporary file and renames it into place
    if (s.status() != QSettings::NoError) {
        return false;
    }
    // The file holds the database password: readable by the service's user only.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool ServiceConfig::writeBool(const QString& name, bool value) {
    return writeValues({{name, boolText(value)}});
}

bool ServiceConfig::writeInt(const QString& name, int value) {
    return writeValues({{name, QString::number(value)}});
}

bool ServiceConfig::writeString(const QString& name, const QString& value) {
    return writeValues({{name, value}});
}
