/*
 * Turns a dial command's number text into the recorder's dial string: literal keys are filtered
 * one character at a time, each "%NAME%" is replaced by its variable's keys, and a leading flash
 * gets its length.
 */
#include "channel/dial_string.h"

#include "channel/step_result.h"

namespace {

bool isKey(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') ||
           c == QLatin1Char('#') || (c >= QLatin1Char('A') && c <= QLatin1Char('D'));
}

QString keysOnly(const QString& text, bool flashAllowed) {
    QString out;
    for (QChar c : text) {
        if (isKey(c) || (flashAllowed && c == QLatin1Char('F'))) {
            out += c;
        }
    }
    return out;
}

}  // namespace

DialString buildDialString(const QString& number, const TVars& vars, int flashTimeMs) {
    DialString d;
    qsizetype i = 0;
    while (i < number.size()) {
        if (number.at(i) != QLatin1Char('%')) {
            d.text += keysOnly(number.mid(i++, 1), true);
            continue;
        }
        const qsizetype close = number.indexOf(QLatin1Char('%'), i + 1);
        // A "%" with no closing "%" ends the scan, so nothing after it is dialled.
        if (close < 0) {
            break;
        }
        QString value;
        if (vars.GetVar(number.mid(i + 1, close - i - 1), value) != rcSuccess) {
            return {rcNoVariable, {}, 0};
        }
        d.text += keysOnly(value, false);
        i = close + 1;
    }
    // Example with "F12%N%", N = "3F4" and 100 ms: the keys give "F1234", so 4 digits are expected
    // and "F101234" is dialled.
    if (d.text.startsWith(QLatin1Char('F'))) {
        d.expectedDigits = static_cast<int>(d.text.size()) - 1;
        d.text = QStringLiteral("F") + QString::number(flashTimeMs / 10) + d.text.mid(1);
    } else {
        d.expectedDigits = static_cast<int>(d.text.size());
    }
    return d;
}
