/*
 * Holds a settings file as its lines, each kept byte for byte with its own ending and sorted into
 * blank, comment, section header or NAME=VALUE, so a change rewrites only the lines it touches.
 * Lines before any section header or under a [General] header are the service's. Lookups match
 * names without regard to case and take the last such line. parse builds the lines, value and
 * strays read them, and withValues edits a copy, inserting where newLineAt points.
 */
#include "config/settings_text.h"

#include <algorithm>

#include "settings/qsettings_form.h"
#include "text/utf8.h"

namespace settingsfile {

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

}  // namespace

std::optional<SettingsText> SettingsText::parse(const QByteArray& bytes, Problem* problem) {
    const auto refuse = [problem](const QString& text, const QString& textRu) {
        *problem = {text, textRu};
        return std::nullopt;
    };
    // The NUL check covers the whole file before lines are split, so UTF-16 text gets this reason
    // rather than a line error.
    if (bytes.contains('\0')) {
        return refuse(QStringLiteral("is no UTF-8 text: it holds NUL bytes (UTF-16 text does); "
                                     "save it as UTF-8"),
                      QStringLiteral("не текст в UTF-8: в нём есть нулевые байты (как в UTF-16)"));
    }
    SettingsText settings;
    QByteArray rest = bytes;
    if (rest.startsWith(kUtf8Mark)) {
        settings.byteOrderMark_ = kUtf8Mark;
        rest.remove(0, kUtf8Mark.size());
    }
    bool ours = true;  // before any section header
    qsizetype start = 0;
    while (start < rest.size()) {
        Line line;
        const qsizetype lf = rest.indexOf('\n', start);
        const qsizetype stop = lf < 0 ? rest.size() : lf;
        line.text = rest.mid(start, stop - start);
        if (lf >= 0) {
            // Each line keeps its own ending, so mixed CRLF and LF are written back as found; a
            // last line with no LF gets none.
            line.end =
                line.text.endsWith('\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            line.text.chop(line.end.size() - 1);
        }
        // A final LF leaves start at the size, so "a=1\n" gives one line and no empty one after
        // it.
        start = stop + 1;
        const int number = int(settings.lines_.size()) + 1;
        // Only the file's first bytes are its byte-order mark: a U+FEFF that starts a later
        // line (two files joined) is part of that line.
        if (!utf8::decode(line.text)) {
            return refuse(QStringLiteral("line %1 is no UTF-8 text").arg(number),
                          QStringLiteral("строка %1 не в кодировке UTF-8").arg(number));
        }
        const QByteArray trimmed = line.text.trimmed();
        // The first '=' splits, so "a=b=c" is name a with value b=c; a line whose text before '='
        // is blank is refused below.
        const qsizetype equals = line.text.indexOf('=');
        if (trimmed.isEmpty()) {
            line.kind = Kind::Blank;
        } else if (trimmed.startsWith(';') || trimmed.startsWith('#')) {
            line.kind = Kind::Comment;
        } else if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            line.kind = Kind::Section;
            line.name = utf8::text(trimmed.mid(1, trimmed.size() - 2).trimmed());
            // Each header resets ours: only [General], in any case, keeps the next values as the
            // service's; another section's values are kept but never looked up.
            ours = line.name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
            line.ours = ours;  // a header of the service's part
        } else if (equals > 0 && !line.text.left(equals).trimmed().isEmpty()) {
            line.kind = Kind::Value;
            line.ours = ours;
            line.name = utf8::text(line.text.left(equals).trimmed());
            line.valueStart = equals + 1;
        } else {
            // A mark no editor shows would leave the line looking right.
            const bool marked = line.text.startsWith(kUtf8Mark);
            return refuse(
                QStringLiteral("line %1 is neither NAME=VALUE, a comment (\";\" or \"#\") nor a "
                               "[section]%2")
                    .arg(number)
                    .arg(marked ? QStringLiteral(": it starts with <U+FEFF>, a byte-order mark")
                                : QString()),
                QStringLiteral("строка %1 - не ИМЯ=ЗНАЧЕНИЕ, не комментарий и не [раздел]%2")
                    .arg(number)
                    .arg(marked ? QStringLiteral(": она начинается с <U+FEFF> (метка порядка "
                                                 "байтов)")
                                : QString()));
        }
        settings.lines_.push_back(line);
    }
    return settings;
}

QString SettingsText::valueOf(const Line& line) {
    const QByteArray stored = line.text.mid(line.valueStart);
    return qsettingsform::decode(stored).value_or(utf8::text(stored));
}

QByteArray SettingsText::stored(const QString& value) {
    const QByteArray asIs = value.toUtf8();
    // A value is encoded only when its plain bytes would be decoded on read by valueOf, so it
    // reads back as written; other text is stored as is.
    return qsettingsform::decode(asIs) ? qsettingsform::encode(value) : asIs;
}

qsizetype SettingsText::lineOf(const std::vector<Line>& lines, const QString& name) {
    // Searching from the end means that, with a name twice, the later line counts; -1 when there
    // is none.
    for (qsizetype i = qsizetype(lines.size()) - 1; i >= 0; --i) {
        const Line& line = lines[size_t(i)];
        if (line.kind == Kind::Value && line.ours &&
            line.name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> SettingsText::value(const QString& name) const {
    const qsizetype at = lineOf(lines_, name);
    return at < 0 ? std::nullopt : std::optional<QString>(valueOf(lines_[size_t(at)]));
}

std::vector<SettingsText::Stray> SettingsText::strays(const QStringList& names) const {
    std::vector<Stray> found;
    QString section;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            section = line.ours ? QString() : line.name;
        } else if (line.kind != Kind::Value) {
            continue;
        } else if (!line.ours || !names.contains(line.name, Qt::CaseInsensitive)) {
            found.push_back({int(i) + 1, line.name, section});
        } else if (const qsizetype counts = lineOf(lines_, line.name); counts != qsizetype(i)) {
            found.push_back({int(i) + 1, line.name, section, int(counts) + 1});
        }
    }
    return found;
}

qsizetype SettingsText::newLineAt(const std::vector<Line>& lines) {
    // After the last of the service's values; else after the last "[General]" header; else
    // at the end of the lines before the first section.
    qsizetype general = -1;
    qsizetype firstSection = -1;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const Line& line = lines[size_t(i)];
        if (line.kind == Kind::Section) {
            firstSection = firstSection < 0 ? i : firstSection;
            general = line.ours ? i : general;
        }
    }
    // For [General], a=1, [X], b=2, the last of the service's values is a=1, so new values go at
    // index 2, before [X].
    for (qsizetype i = qsizetype(lines.size()) - 1; i >= 0; --i) {
        if (lines[size_t(i)].kind == Kind::Value && lines[size_t(i)].ours) {
            return i + 1;
        }
    }
    if (general >= 0) {
        return general + 1;
    }
    // With no values and no [General], new lines go before the first header, or at the end when
    // there is none.
    return firstSection < 0 ? qsizetype(lines.size()) : firstSection;
}

std::optional<QByteArray> SettingsText::withValues(
    const std::vector<std::pair<QString, QString>>& values) const {
    std::vector<Line> lines = lines_;
    const auto withEnd =
        std::find_if(lines_.begin(), lines_.end(), [](const Line& l) { return !l.end.isEmpty(); });
    const QByteArray end = withEnd == lines_.end() ? QByteArrayLiteral("\n") : withEnd->end;
    for (const auto& [name, value] : values) {
        // A line break in any value fails the whole call before bytes are built, so no value is
        // written alone.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            return std::nullopt;
        }
        if (const qsizetype at = lineOf(lines, name); at >= 0) {
            Line& found = lines[size_t(at)];
            // A line that already reads as the value keeps its bytes, blanks and quoting included;
            // otherwise only the part after '=' changes.
            if (valueOf(found) != value) {
                found.text = found.text.left(found.valueStart) + stored(value);
            }
            continue;
        }
        Line line;
        line.kind = Kind::Value;
        line.ours = true;
        line.name = name;
        line.text = name.toUtf8() + '=';
        line.valueStart = line.text.size();
        line.text += stored(value);
        line.end = end;
        // newLineAt sees the lines inserted so far, so several new values land one after another
        // in the order given.
        const qsizetype at = newLineAt(lines);
        // Without this the new line would run into a last line that had no ending.
        if (at > 0 && lines[size_t(at - 1)].end.isEmpty()) {
            lines[size_t(at - 1)].end = end;  // the last line had none
        }
        lines.insert(lines.begin() + at, line);
    }
    QByteArray out = byteOrderMark_;
    for (const Line& line : lines) {
        out += line.text + line.end;
    }
    return out;
}

}  // namespace settingsfile
