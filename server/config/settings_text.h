#pragma once
// The text of the settings file, read and changed line by line as an administrator writes
// it. A line is a value (NAME=VALUE), a comment (its first character past any blanks is
// ";" or "#"), a section header ("[General]") or blank; the service's values are those
// before any section header or in "[General]" (any case). A value is everything after the
// first "=" up to the line's end (LF or CR LF); the name is what comes before it, without
// the blanks around it, and is found whatever its case, as a registry value's name is. Of a
// name given twice the last line counts.
//
// A line's meaning depends on that line alone. Older versions saved the file through Qt's
// INI writer: a value exactly in that writer's form (qsettings_form.h) is read as it meant
// it, wherever it stands; every other value as written. A save writes a value as it is,
// unless that text would itself be read as another value, and then in the writer's form.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace settingsfile {

// What makes a file no settings file: after the file's name for the operator, and in
// Russian for the service log.
struct Problem {
    QString text;
    QString textRu;
};

class SettingsText {
public:
    // The file's bytes as settings; nothing, with `problem` set, when they are no UTF-8
    // text (NUL bytes, as UTF-16 has, or bytes UTF-8 does not allow) or hold a line that is
    // neither a value, a comment, a section header nor blank.
    static std::optional<SettingsText> parse(const QByteArray& bytes, Problem* problem);

    std::optional<QString> value(const QString& name) const;

    // A value line the service reads nothing from: its name is none of `names`, it stands
    // under another section, or a later line gives the same name.
    struct Stray {
        int line = 0;      // from 1
        QString name;      // as written
        QString section;   // the header it stands under; empty among the service's values
        int countsOn = 0;  // the later line of the same name, which counts; 0 when none
    };
    std::vector<Stray> strays(const QStringList& names) const;

    // The file's bytes with `values` (name, value) set: the line of a value that changes is
    // rewritten from its "=" on, a value not there yet gets a line of its own at the end of
    // the service's values, and every other byte (byte-order mark, line ends, comments,
    // order) stays. Nothing when a value holds a line break, which no line can carry.
    std::optional<QByteArray> withValues(
        const std::vector<std::pair<QString, QString>>& values) const;

private:
    enum class Kind { Blank, Comment, Section, Value };
    struct Line {
        Kind kind = Kind::Blank;
        QByteArray text;           // without its line end
        QByteArray end;            // "\n", "\r\n" or nothing (the last line)
        bool ours = false;         // a value or header of the service's part of the file
        QString name;              // of a value; of a section header, the section
        qsizetype valueStart = 0;  // in `text`, past the "="
    };

    static QString valueOf(const Line& line);
    static QByteArray stored(const QString& value);
    // The index of the line that counts for `name` among `lines`: the last of the service's
    // values with that name in any case; -1 when there is none.
    static qsizetype lineOf(const std::vector<Line>& lines, const QString& name);
    // Where a value that is not there yet gets its line among `lines`.
    static qsizetype newLineAt(const std::vector<Line>& lines);

    QByteArray byteOrderMark_;
    std::vector<Line> lines_;
};

}  // namespace settingsfile
