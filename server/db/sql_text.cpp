/*
 * Rewrites statement text and converts values to and from the text forms kept in the tables.
 * toPositional walks the statement once, copying quoted runs, bracketed names and comments
 * unchanged. It replaces each :name outside them with "?" and collects the names in order. The
 * date-time helpers write and read the fixed "yyyy-MM-dd hh:mm:ss.zzz" form, with a strict fast
 * parser and a more lenient fallback. numberList builds "in" lists that stay valid when empty.
 */
#include "db/sql_text.h"

namespace sqltext {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past a quoted run that starts at `from` and ends with `close`; a
// doubled closing character stays inside the run.
qsizetype skipQuoted(const QString& s, qsizetype from, QChar close) {
    // Starts after the opening character; a run that is never closed extends to the end of the
    // text.
    qsizetype i = from + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            // For 'it''s' the doubled quote is stepped over, so the run ends only after the final
            // quote.
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

}  // namespace

// Example: "where a = :prmStr and b = ':x'" gives the text "where a = ? and b = ':x'" and the
// names ["prmstr"], because the quoted literal is copied whole.
Positional toPositional(const QString& statement) {
    Positional out;
    const QString& s = statement;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = skipQuoted(s, i, c);
        } else if (c == QLatin1Char('[')) {
            end = skipQuoted(s, i, QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            // The comment ends before its newline, which is copied on the next pass; without a
            // newline it runs to the end.
            end = s.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? s.size() : end;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            end = s.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? s.size() : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < s.size() && isNameStart(s[i + 1]) &&
                   (i == 0 || s[i - 1] != QLatin1Char(':'))) {
            end = i + 2;
            while (end < s.size() && isNameChar(s[end])) {
                ++end;
            }
            out.names.append(s.mid(i + 1, end - i - 1).toLower());
            out.text += QLatin1Char('?');
            i = end;
            continue;
        }
        out.text += s.mid(i, end - i);
        i = end;
    }
    return out;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Example: " 1 " and "TRUE" give true. "false", "0", "" and "yes" give false, since none of them
// is "true" or a non-zero integer.
bool boolFromText(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n != 0;
}

QString dateTimeText(tdt::TDateTime reading) {
    const tdt::WallClock w = tdt::wallClock(reading);
    // A reading beyond the calendar gives an empty string.
    if (!w.isValid()) {
        return {};
    }
    return w.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           w.time.toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString dateTimeText(const QDateTime& value) {
    return dateTimeText(tdt::fromDateTime(value));
}

bool parseDateTimeText(QStringView text, QDate* date, int* msOfDay) {
    // yyyy-MM-dd hh:mm:ss.zzz
    if (text.size() != 23) {
        return false;
    }
    const QChar* c = text.data();
    auto num = [c](int from, int len, int* out) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t d = c[i].unicode();
            if (d < u'0' || d > u'9') {
                return false;
            }
            v = v * 10 + (d - u'0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h, mi, se, z;
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u' ' || c[13] != u':' || c[16] != u':' ||
        c[19] != u'.' || !num(0, 4, &y) || !num(5, 2, &mo) || !num(8, 2, &d) || !num(11, 2, &h) ||
        !num(14, 2, &mi) || !num(17, 2, &se) || !num(20, 3, &z)) {
        return false;
    }
    const QDate parsed(y, mo, d);
    // QDate rejects impossible days such as 2023-02-30. The milliseconds need no check, since
    // three digits cannot exceed 999.
    if (!parsed.isValid() || h > 23 || mi > 59 || se > 59) {
        return false;
    }
    *date = parsed;
    *msOfDay = ((h * 60 + mi) * 60 + se) * 1000 + z;
    return true;
}

QDateTime dateTimeFromText(const QString& text) {
    const QString t = text.trimmed();
    // The formats are tried from the most precise to the least; ISO text with its "T" separator is
    // tried last.
    for (const char* format : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) {
            return d;
        }
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

QString numberList(const QList<int>& values) {
    if (values.isEmpty()) {
        return QStringLiteral("(select null where 1 = 0)");
    }
    QStringList parts;
    for (int v : values) {
        parts.append(QString::number(v));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace sqltext
