/*
 * Reads and writes the service's settings file in the given folder through
 * settingsfile::SettingsText, with nothing cached: each read goes back to the file and parses it
 * whole. settings() refuses a folder, a file readRegular rejects or an empty file before parsing.
 * The typed reads parse the text value, so an unreadable file makes every value missing. Writes
 * parse the current bytes, keep only the values the file does not already read as the same, and
 * hand the new bytes to wholefile::write.
 */
#include "config/service_config.h"

#include <QDir>
#include <QFileInfo>

#include "default_settings.h"
#include "files/read_regular.h"

namespace {

// A new file holds the database password: readable by the service's user only. An
// existing file keeps the owner, group and mode an administrator gave it.
wholefile::Options settingsFileOptions() {
    wholefile::Options options;
    options.newFileMode = 0600;
    return options;
}

}  // namespace

ServiceConfig::ServiceConfig(const QString& serviceDir)
    : path_(QDir(serviceDir).filePath(QString::fromLatin1(kFileName))) {}

bool ServiceConfig::exists() const {
    return QFileInfo::exists(path_);
}

std::optional<settingsfile::SettingsText> ServiceConfig::settings(
    settingsfile::Problem* problem) const {
    if (QFileInfo(path_).isDir()) {
        *problem = {QStringLiteral("is a folder, not a file"),
                    QStringLiteral("это папка, а не файл")};
        return std::nullopt;
    }
    files::ReadRefusal refusal;
    const auto bytes = files::readRegular(path_, &refusal);
    if (!bytes) {
        *problem = {refusal.text(), refusal.textRu()};
        return std::nullopt;
    }
    // An empty file would parse to settings with no lines; it is reported as a problem instead.
    if (bytes->isEmpty()) {
        *problem = {QStringLiteral("is empty"), QStringLiteral("файл пуст")};
        return std::nullopt;
    }
    return settingsfile::SettingsText::parse(*bytes, problem);
}

std::optional<settingsfile::Problem> ServiceConfig::problem() const {
    settingsfile::Problem problem;
    if (settings(&problem)) {
        return std::nullopt;
    }
    return problem;
}

QByteArray ServiceConfig::defaultText() {
    return QByteArray(kDefaultSettingsText);
}

wholefile::Result ServiceConfig::writeDefaults() {
    // An existing file is never replaced with the defaults, even one that does not read as
    // settings.
    if (exists()) {
        return {};
    }
    return wholefile::write(path_, defaultText(), settingsFileOptions());
}

std::optional<int> ServiceConfig::readInt(const QString& name) const {
    const auto raw = readString(name);
    return raw ? parseInt(*raw) : std::nullopt;
}

std::optional<bool> ServiceConfig::readBool(const QString& name) const {
    const auto raw = readString(name);
    return raw ? parseBool(*raw) : std::nullopt;
}

std::optional<int> ServiceConfig::parseInt(const QString& text) {
    bool ok = false;
    // Blanks around the number are allowed and the base is ten: " 24201" reads as 24201 and "0300"
    // as 300. Anything else, or a number beyond int, reads as nothing.
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> ServiceConfig::parseBool(const QString& text) {
    // Case is ignored, so " TRUE " reads as true; "2" or "yes" reads as nothing.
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
    settingsfile::Problem unused;
    const auto text = settings(&unused);
    return text ? text->value(name) : std::nullopt;
}

wholefile::Result ServiceConfig::writeValues(const std::vector<Value>& values) {
    // A file that is not there (or is empty) is made with the values; one that cannot be
    // read as settings is left as it is.
    QByteArray before;
    // A missing file leaves before empty, which parses to settings with no lines, so every value
    // becomes a new line.
    if (exists()) {
        if (QFileInfo(path_).isDir()) {
            return wholefile::Result::failed(QStringLiteral("is a folder, not a file"));
        }
        files::ReadRefusal refusal;
        const auto bytes = files::readRegular(path_, &refusal);
        if (!bytes) {
            return wholefile::Result::failed(refusal.text());
        }
        before = *bytes;
    }
    settingsfile::Problem problem;
    const auto text = settingsfile::SettingsText::parse(before, &problem);
    if (!text) {
        return wholefile::Result::failed(problem.text);
    }
    std::vector<std::pair<QString, QString>> changes;
    for (const Value& v : values) {
        const auto current = text->value(v.name);
        // Only a missing line or one the service reads otherwise is changed: ofInt("FlashTime",
        // 300) leaves "0300" as written.
        if (!current || !v.readFrom(*current)) {
            changes.emplace_back(v.name, v.text);
        }
    }
    const auto after = text->withValues(changes);
    if (!after) {
        return wholefile::Result::failed(QStringLiteral("a value holds a line break"));
    }
    // Returning before the write also means a file its owner may not write still reports success
    // when nothing changes.
    if (*after == before) {
        return {};
    }
    return wholefile::write(path_, *after, settingsFileOptions());
}

wholefile::Result ServiceConfig::writeBool(const QString& name, bool value) {
    return writeValues({Value::ofBool(name, value)});
}

wholefile::Result ServiceConfig::writeInt(const QString& name, int value) {
    return writeValues({Value::ofInt(name, value)});
}

ServiceConfig::Value ServiceConfig::Value::ofBool(const QString& name, bool v) {
    return {name, boolText(v), Type::Boolean};
}

ServiceConfig::Value ServiceConfig::Value::ofInt(const QString& name, int v) {
    return {name, QString::number(v), Type::Integer};
}

bool ServiceConfig::Value::readFrom(const QString& stored) const {
    switch (type) {
        case Type::Boolean:
            // Both sides are parsed: a stored "true" against the text "1" keeps the line, while a
            // stored "maybe" parses to nothing and counts as different.
            return parseBool(stored) && parseBool(stored) == parseBool(text);
        case Type::Integer:
            return parseInt(stored) && parseInt(stored) == parseInt(text);
        case Type::Text:
            break;
    }
    return stored == text;
}

wholefile::Result ServiceConfig::writeString(const QString& name, const QString& value) {
    // A braced name and text leave the type Text, so the stored line is compared exactly, blanks
    // included.
    return writeValues({{name, value}});
}
