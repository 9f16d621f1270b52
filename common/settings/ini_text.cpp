#include "settings/ini_text.h"

#include <QLocale>

#include "settings/qsettings_form.h"

namespace initext {

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

struct Line {
    QByteArray text;  // without its line end
    QByteArray end;   // "\n", "\r\n" or nothing (the last line)
};

std::vector<Line> splitLines(const QByteArray& bytes) {
    std::vector<Line> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype stop = lf < 0 ? bytes.size() : lf;
        Line line{bytes.mid(start, stop - start), {}};
        if (lf >= 0) {
            line.end =
                line.text.endsWith('\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            line.text.chop(line.end.size() - 1);
        }
        lines.push_back(line);
        start = stop + 1;
    }
    return lines;
}

// Whether a section header (its line without the blanks around it) opens [General]: what
// stands between "[" and "]" (or the line's end), without blanks, in any case.
bool opensGeneral(const QByteArray& header) {
    const qsizetype close = header.indexOf(']');
    const QByteArray name = header.mid(1, close < 0 ? -1 : close - 1).trimmed();
    return name.compare("general", Qt::CaseInsensitive) == 0;
}

// One line as Qt's reader takes it: a line of the file, and the lines after it that it goes
// on into. A backslash takes the character after it as it is, its line's end too, so that
// the value goes on in the next line; so does a line's end inside double quotes. A ";"
// outside quotes starts a comment that ends with its line, whatever it holds.
struct Entry {
    qsizetype first = 0;    // its first line
    qsizetype last = 0;     // its last line
    QByteArray text;        // its lines, joined by "\n"
    qsizetype equals = -1;  // its first "=" outside quotes
    bool open = false;      // it would go on into a line after the file's last one
};

std::vector<Entry> entries(const std::vector<Line>& lines) {
    std::vector<Entry> found;
    for (qsizetype at = 0; at < qsizetype(lines.size());) {
        Entry e;
        e.first = at;
        bool quoted = false;
        for (e.last = at;; ++e.last) {
            const QByteArray& line = lines[size_t(e.last)].text;
            bool goesOn = false;
            for (qsizetype i = 0; i < line.size(); ++i) {
                const char c = line[i];
                if (c == '\\') {
                    goesOn = i + 1 == line.size();
                    ++i;
                } else if (c == '"') {
                    quoted = !quoted;
                } else if (c == '=' && !quoted && e.equals < 0) {
                    e.equals = e.text.size() + i;
                } else if (c == ';' && !quoted) {
                    break;
                }
            }
            e.text += line;
            goesOn = goesOn || quoted;
            if (!goesOn) {
                break;
            }
            if (e.last + 1 == qsizetype(lines.size())) {
                e.open = true;
                break;
            }
            e.text += '\n';
        }
        found.push_back(e);
        at = e.last + 1;
    }
    return found;
}

}  // namespace

std::optional<QByteArray> stored(const QVariant& value, QString* why) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString().toLatin1();
        case QMetaType::Double:
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                .toLatin1();
        case QMetaType::QString: {
            const QString text = value.toString();
            // Qt's writer escapes them, its form here does not: a line break would end the line.
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; })) {
                *why = QStringLiteral("a value holds a control character");
                return std::nullopt;
            }
            return qsettingsform::encode(text);
        }
        default:
            *why = QStringLiteral("a value of the type %1 cannot be stored")
                       .arg(QString::fromLatin1(value.typeName()));
            return std::nullopt;
    }
}

QByteArray withValues(const QByteArray& file,
                      const std::vector<std::pair<QString, QByteArray>>& values) {
    const QByteArray mark = file.startsWith(kUtf8Mark) ? kUtf8Mark : QByteArray();
    std::vector<Line> lines = splitLines(file.mid(mark.size()));
    const auto withEnd =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return !l.end.isEmpty(); });
    const QByteArray end = withEnd == lines.end() ? QByteArrayLiteral("\n") : withEnd->end;
    for (const auto& [name, text] : values) {
        const QByteArray key = name.toUtf8();
        const std::vector<Entry> found = entries(lines);
        const Entry* counts = nullptr;      // the line of `key` that counts
        const Entry* lastValue = nullptr;   // the section's last value
        const Entry* lastHeader = nullptr;  // its last header
        bool general = true;                // before any header
        for (const Entry& e : found) {
            const QByteArray trimmed = e.text.trimmed();
            if (trimmed.startsWith('[')) {
                general = opensGeneral(trimmed);
                lastHeader = general ? &e : lastHeader;
            } else if (general && !trimmed.startsWith(';') && e.equals >= 0 &&
                       !e.text.left(e.equals).trimmed().isEmpty()) {
                lastValue = &e;
                counts = e.text.left(e.equals).trimmed() == key ? &e : counts;
            }
        }
        if (counts) {
            // The value's line, and those it went on into, become one line.
            QByteArray& line = lines[size_t(counts->first)].text;
            line = counts->equals < line.size() ? line.left(counts->equals + 1) + text
                                                : key + '=' + text;
            lines[size_t(counts->first)].end = lines[size_t(counts->last)].end;
            lines.erase(lines.begin() + counts->first + 1, lines.begin() + counts->last + 1);
            continue;
        }
        qsizetype at = 0;
        if (lastValue) {
            // After a value that would go on into it, before that value.
            at = lastValue->open ? lastValue->first : lastValue->last + 1;
        } else if (lastHeader) {
            at = lastHeader->last + 1;
        } else {
            lines.insert(lines.begin(), Line{QByteArrayLiteral("[General]"), end});
            at = 1;
        }
        if (at > 0 && lines[size_t(at - 1)].end.isEmpty()) {
            lines[size_t(at - 1)].end = end;  // the last line had none
        }
        lines.insert(lines.begin() + at, Line{key + '=' + text, end});
    }
    QByteArray out = mark;
    for (const Line& line : lines) {
        out += line.text + line.end;
    }
    return out;
}

}  // namespace initext
