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
    const qsizetype room = kShortNameChars - number.size();
    const QString ext = extension.left(std::max<qsizetype>(0, room - 1));
    return base.left(room - ext.size()) + number + ext;
}

bool ExportFiles::taken(const QString& shortName) const {
    return std::any_of(items_.begin(), items_.end(), [&](const TFileItem& item) {
        return item.ShortName.compare(shortName, Qt::CaseInsensitive) == 0;
    });
}

QString ExportFiles::AddFile(const QString& field) {
    if (field.isEmpty() || !QFileInfo(field).isFile()) {
        return field;
    }
    for (const TFileItem& item : items_) {
        if (item.Path == field) {
            return item.ShortName;
        }
    }
    const QString name = candidateName(field);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    QString candidate = numberedName(base, {}, ext);
    for (int n = 1; taken(candidate); ++n) {
        candidate = numberedName(base, QString::number(n), ext);
    }
    items_.push_back({field, candidate});
    return candidate;
}

}  // namespace programfile
