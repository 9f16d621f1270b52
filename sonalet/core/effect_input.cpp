/*
 * Checks the numbers typed into the level and normalization dialogs and filters the keys their
 * edits accept. Every check parses through parseLocalNumber with a Russian locale, so the decimal
 * separator is a comma. checkLevelInput then rejects negatives outside decibels and turns the
 * number into a gain factor.
 */
#include "effect_input.h"

#include <QLocale>

#include "amplitude.h"
#include "messages.h"

namespace sonalet {

namespace {

constexpr QChar kBackspace(0x08);

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

bool parseLocalNumber(const QString& text, long double* value) {
    // Built once and fixed to Russian whatever the system locale, so "0,25" parses and "0.25"
    // fails.
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    bool ok = false;
    // Surrounding spaces are trimmed. The number is read as a double, so precision is a double's
    // before widening.
    const double v = russian.toDouble(text.trimmed(), &ok);
    // A null value only validates the text; on failure the target keeps its old value.
    if (ok && value) {
        *value = v;
    }
    return ok;
}

NumberCheck checkLevelInput(const QString& text, LevelUnit unit) {
    NumberCheck r;
    long double v = 0;
    if (!parseLocalNumber(text, &v)) {
        r.error = msg::kBadNumber;
        return r;
    }
    // Negative decibels are valid, for example -6 dB gives about 0.501. A negative percent or
    // factor is refused.
    if (unit != LevelUnit::Decibels && v < 0) {
        r.error = msg::kNegativeNumber;
        return r;
    }
    switch (unit) {
        case LevelUnit::Decibels:
            r.value = amp::gainFromDb(v);
            break;
        case LevelUnit::Percent:
            r.value = amp::gainFromPercent(v);
            break;
        case LevelUnit::Times:
            r.value = v;
            break;
    }
    return r;
}

NumberCheck checkSampleLevel(const QString& text) {
    NumberCheck r;
    // Only the form of the number is checked, with no range check. On failure the value stays 0.
    if (!parseLocalNumber(text, &r.value)) {
        r.error = msg::kBadNumberFormat;
    }
    return r;
}

bool isLevelEditKey(QChar c) {
    // A minus sign is accepted only here, where decibels may be negative. The max gain edit takes
    // whole numbers, so it allows digits alone.
    return isAsciiDigit(c) || c == u',' || c == u'-' || c == u'.' || c == kBackspace;
}

bool isSampleLevelKey(QChar c) {
    return isAsciiDigit(c) || c == u',' || c == u'.' || c == kBackspace;
}

bool isMaxGainKey(QChar c) {
    return isAsciiDigit(c) || c == kBackspace;
}

}  // namespace sonalet
