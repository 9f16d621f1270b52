#pragma once
// The prompt files an export carries: one entry per distinct source file, in the order
// first met, each under a short name that no other entry has, without regard to case.

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

#include "program_file.h"

namespace programfile {

class ExportFiles {
public:
    // What a prompt field holds in the program file: the short name of the file it names
    // (registered when first met), or the field unchanged when it is empty or names no
    // existing file. Paths are compared exactly: Linux file names are case-sensitive.
    QString AddFile(const QString& field);

    const std::vector<TFileItem>& items() const { return items_; }

private:
    bool taken(const QString& shortName) const;

    std::vector<TFileItem> items_;
    // Looked up once per prompt field: the short name given to each path, the short names
    // given (folded, as clashes ignore case), and for each candidate name the number its last
    // clash was settled with (every lower number is taken, as names are never given back).
    QHash<QString, QString> byPath_;
    QSet<QString> takenFolded_;
    QHash<QString, int> lastNumber_;
};

// The short name of a file before clashes are resolved: its name without folders, with
// each character a bare name cannot hold (a separator, a control character, one outside
// Windows-1251) replaced by "_".
QString candidateName(const QString& path);

// The base, the number (empty for none) and the extension (from the last "." on) joined,
// and cut to a prompt field's 100 characters: the number always stays, the base keeps at
// least its first character and the extension what room is left.
QString numberedName(const QString& base, const QString& number, const QString& extension);

}  // namespace programfile
