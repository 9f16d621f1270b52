/*
 * Turns a text into the form that writer stores and back. decode() first undoes quotes,
 * backslashes and a doubled "@", then accepts the result only when encode() rebuilds exactly
 * `stored` and the value differs from its own bytes.
 */
#include "settings/qsettings_form.h"

#include "text/utf8.h"

namespace qsettingsform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

QByteArray encode(const QString& value) {
    // A text that starts with "@" would be taken for one of the writer's typed values.
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out;
    // UTF-8 bytes of non-ASCII characters are all 0x80 or above, so only ASCII backslashes and
    // quotes get escaped.
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    // Quoting checks the value for the separators but `out` for blanks, so "  lead" becomes "\"
    // lead\"".
    const bool quoted = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char(';')) ||
                        value.contains(QLatin1Char('=')) ||
                        (!out.isEmpty() && (isBlank(out.front()) || isBlank(out.back())));
    return quoted ? '"' + out + '"' : out;
}

std::optional<QString> decode(const QByteArray& stored) {
    // A lone `"` is only one byte, so it is not taken as a pair of quotes.
    const bool quoted = stored.size() >= 2 && stored.startsWith('"') && stored.endsWith('"');
    const QByteArray inner = quoted ? stored.mid(1, stored.size() - 2) : stored;
    QByteArray bytes;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\') {
            if (i + 1 == inner.size() || (inner[i + 1] != '\\' && inner[i + 1] != '"')) {
                return std::nullopt;  // a lone backslash: written as it is
            }
            ++i;
        } else if (inner[i] == '"') {
            return std::nullopt;
        }
        bytes += inner[i];
    }
    std::optional<QString> text = utf8::decode(bytes);
    if (!text) {
        return std::nullopt;
    }
    QString value = *text;
    if (value.startsWith(QLatin1Char('@'))) {
        if (!value.startsWith(QStringLiteral("@@"))) {
            return std::nullopt;
        }
        value.remove(0, 1);
    }
    // For example, "abc" encodes to itself and so gives nothing: a plain text stands as written.
    if (encode(value) != stored || value.toUtf8() == stored) {
        return std::nullopt;
    }
    return value;
}

}  // namespace qsettingsform
