#pragma once
// The service's configuration: "SecretaryVelmor.ini" in the service folder, with the value
// names and types of the original service key, read and changed line by line as an
// administrator writes it (settings_text.h). Booleans are stored as the integers 0 and 1
// (and read from "true" and "false" too). A value of the wrong type reads as missing, and
// so does every value of a file that cannot be read as settings (problem() says why).

#include <QString>
#include <optional>
#include <vector>

#include "config/settings_text.h"

class ServiceConfig {
public:
    static constexpr const char* kFileName = "SecretaryVelmor.ini";

    explicit ServiceConfig(const QString& serviceDir);

    QString filePath() const { return path_; }
    bool exists() const;
    // What keeps the existing file from being read as settings (a folder, unreadable, empty,
    // no UTF-8 text, a line that is no setting); nothing when it reads.
    std::optional<settingsfile::Problem> problem() const;

    // The settings file a new service folder starts with: every value with its default.
    static QByteArray defaultText();
    // Writes that file when there is none (an existing one is left as it is); false when
    // it cannot be written.
    bool writeDefaults();

    std::optional<bool> readBool(const QString& name) const;
    std::optional<int> readInt(const QString& name) const;
    std::optional<QString> readString(const QString& name) const;
    // A stored text as a Boolean or an integer; nothing when it is not one.
    static std::optional<bool> parseBool(const QString& text);
    static std::optional<int> parseInt(const QString& text);

    // Writes change only the lines of the values that change, and go through a temporary
    // file renamed into place, so a failed write leaves the old file untouched. Each
    // returns whether it succeeded; it fails for a file that cannot be read as settings
    // and for a value with a line break.
    bool writeBool(const QString& name, bool value);
    bool writeInt(const QString& name, int value);
    bool writeString(const QString& name, const QString& value);

    // Several values in one write of the file: all of them or none.
    struct Value {
        QString name;
        QString text;  // as stored: Booleans "0"/"1", integers in decimal
    };
    bool writeValues(const std::vector<Value>& values);
    static QString boolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

private:
    std::optional<settingsfile::SettingsText> load(settingsfile::Problem* problem) const;

    QString path_;
};
