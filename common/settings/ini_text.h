#pragma once
// The text of an INI file in the form of Qt's INI files (QSettings::IniFormat), changed a value
// at a time the way Qt's reader reads it, so that every other byte stays: the values of the
// [General] section are those before any section header and under every "[General]" header
// (any case); a value's name is what its line holds before the first "=", without the blanks
// around it, in its case; of a name given twice the last line counts. A line that ends in a
// backslash, or inside double quotes, goes on in the next one, as Qt's reader reads it: the
// lines it goes on into belong to its value, never a name or a header of their own.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace initext {

// How Qt's reader gets `value` back: true or false, a whole number, a number, or a text of no
// control characters (in Qt's form, qsettings_form.h). Nothing, with `why` set, for any other.
std::optional<QByteArray> stored(const QVariant& value, QString* why);

// `file` with each (name, stored text) set in its [General] section: the line that counts for
// the name gets the text after its "=" (the lines its value went on into go), and a name not
// there yet gets a line after the section's last value (before it when that value would go
// on into the new line; after its header when it has none; with a "[General]" header at the
// start when the file has none), with the file's line end. Every other byte stays.
QByteArray withValues(const QByteArray& file,
                      const std::vector<std::pair<QString, QByteArray>>& values);

}  // namespace initext
