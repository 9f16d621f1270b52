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
        qsizetype counts = -1;      // the line of `key` that counts
        qsizetype lastValue = -1;   // the section's last value
        qsizetype lastHeader = -1;  // its last header
        bool general = true;        // before any header
        for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
            const QByteArray& line = lines[size_t(i)].text;
            const QByteArray trimmed = line.trimmed();
            const qsizetype equals = line.indexOf('=');
            if (trimmed.startsWith('[')) {
                general = opensGeneral(trimmed);
                lastHeader = general ? i : lastHeader;
            } else if (general && !trimmed.startsWith(';') && equals >= 0 &&
                       !line.left(equals).trimmed().isEmpty()) {
                lastValue = i;
                counts = line.left(equals).trimmed() == key ? i : counts;
            }
        }
        if (counts >= 0) {
            QByteArray& line = lines[size_t(counts)].text;
            line = line.left(line.indexOf('=') + 1) + text;
            continue;
        }
        qsizetype at = lastValue >= 0 ? lastValue + 1 : lastHeader + 1;
        if (lastValue < 0 && lastHeader < 0) {
            lines.insert(lines.begin(), Line{QByteArrayLiteral("[General]"), end});
            at = 1;
        }
        if (lines[size_t(at - 1)].end.isEmpty()) {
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
