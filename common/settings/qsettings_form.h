#pragma once
// The form in which Qt's INI writer (QSettings) stores a text value: an "@" at the start
// doubled, a backslash or a double quote with a backslash before it, and the whole value in
// double quotes when it holds ",", ";" or "=" or begins or ends with a blank. Control
// characters (which no settings field takes) are left as they are. Older versions of the
// service saved its settings file through that writer, so a file such a save wrote keeps the
// form; the console's and the editor's settings file is in it (ini_text.h).

#include <QByteArray>
#include <QString>
#include <optional>

namespace qsettingsform {

// The value as that writer stores it (UTF-8).
QByteArray encode(const QString& value);

// The value `stored` stands for, when `stored` is exactly what encode() gives for it and
// differs from the value itself; nothing for any other text, which is then the value as it
// stands (a person's "dbhost\SQLEXPRESS", "a,b" or "\"quoted\"" are no such form).
std::optional<QString> decode(const QByteArray& stored);

}  // namespace qsettingsform
