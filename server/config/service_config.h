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
#include "files/whole_file.h"

class ServiceConfig {
public:
    static constexpr const char* kFileName = "SecretaryVelmor.ini";

    explicit ServiceConfig(const QString& serviceDir);

    QString filePath() const { return path_; }
    bool exists() const;
    // What keeps the existing file from being read as settings (a folder, a FIFO or a device,
    // unreadable, empty, no UTF-8 text, a line that is neither a value, a comment nor a section
    // header); nothing when it reads. A FIFO or a device is refused at once, never waited on.
    std::optional<settingsfile::Problem> problem() const;
    // The file's settings; nothing, with `problem` set, when it cannot be read as settings.
    std::optional<settingsfile::SettingsText> settings(settingsfile::Problem* problem) const;

    // The settings file a new service folder starts with: every value with its default.
    static QByteArray defaultText();
    // Writes that file, readable by its owner only, when there is none (an existing one is
    // left as it is); the reason when it cannot be written.
    wholefile::Result writeDefaults();

    std::optional<bool> readBool(const QString& name) const;
    std::optional<int> readInt(const QString& name) const;
    std::optional<QString> readString(const QString& name) const;
    // A stored text as a Boolean or an integer; nothing when it is not one.
    static std::optional<bool> parseBool(const QString& text);
    static std::optional<int> parseInt(const QString& text);

    // Writes change only the lines of the values that change and replace the file whole
    // (files/whole_file.h), keeping its owner, group and mode, so a failed write leaves the
    // old file untouched. Each says why it failed: a file that cannot be read or replaced,
    // a value with a line break, the system's reason of a failed write.
    wholefile::Result writeBool(const QString& name, bool value);
    wholefile::Result writeInt(const QString& name, int value);
    wholefile::Result writeString(const QString& name, const QString& value);

    // Several values in one write of the file: all of them or none. A value whose line the
    // service already reads as the same (" 24201" for the port 24201, "true" for 1) keeps its
    // line as written.
    struct Value {
        enum class Type { Text, Boolean, Integer };
        QString name;
        QString text;  // as stored: Booleans "0"/"1", integers in decimal
        Type type = Type::Text;

        static Value ofBool(const QString& name, bool v);
        static Value ofInt(const QString& name, int v);
        // Whether the service reads `stored` as this value.
        bool readFrom(const QString& stored) const;
    };
    wholefile::Result writeValues(const std::vector<Value>& values);
    static QString boolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

private:
    QString path_;
};
