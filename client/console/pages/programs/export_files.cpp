/*
 * Gives the short names under which an export stores prompt files: a path's file name is cleaned
 * of characters a bare name cannot hold, then numbered and cut until no name already given matches
 * it without regard to case. ExportFiles keeps each path's name, the folded names given and the
 * last number per cleaned name, so repeats cost one lookup.
 */
#include "export_files.h"

#include <QFileInfo>
#include <algorithm>

#include "text/cp1251.h"

namespace programfile {

QString candidateName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control || !cp1251::fits(QString(c))) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

QString numberedName(const QString& base, const QString& number, const QString& extension) {
    // Example: a base of 120 "n", number "1" and ".wav" give room 99; the extension keeps 4, the
    // base 95, 100 characters in all.
    const qsizetype room = kShortNameChars - number.size();
    const QString ext = extension.left(std::max<qsizetype>(0, room - 1));
    return base.left(room - ext.size()) + number + ext;
}

namespace {

// The name as a comparison without regard to case sees it: each character folded alone.
QString folded(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        // Folding one character at a time applies only folds that yield a single character.
        c = c.toCaseFolded();
    }
    return out;
}

}  // namespace

bool ExportFiles::taken(const QString& shortName) const {
    return takenFolded_.contains(folded(shortName));
}

QString ExportFiles::AddFile(const QString& field) {
    if (field.isEmpty()) {
        return field;
    }
    if (const auto known = byPath_.constFind(field); known != byPath_.cend()) {
        return *known;
    }
    if (!QFileInfo(field).isFile()) {
        return field;
    }
    const QString name = candidateName(field);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    // Starting from the last number used for this cleaned name skips numbers already taken.
    // Example: "x.wav", then "x1.wav"; a third x.wav tries "x2.wav" first.
    int n = lastNumber_.value(name, 0);
    QString candidate = n == 0 ? numberedName(base, {}, ext) : QString();
    if (n != 0 || taken(candidate)) {
        do {
            ++n;
            candidate = numberedName(base, QString::number(n), ext);
        } while (taken(candidate));
        lastNumber_.insert(name, n);
    }
    items_.push_back({field, candidate});
    byPath_.insert(field, candidate);
    takenFolded_.insert(folded(candidate));
    return candidate;
}

}  // namespace programfile
