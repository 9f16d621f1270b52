/*
 * Turns digit strings, days of the month, dates and times into Russian words built only from the
 * fixed word tables. NumeralToPhrase reads the digits from left to right and places each by its
 * position inside a group of three; GeniCase chooses the one, few or many form of a word from the
 * number's last two digits; DayToPhrase builds ordinals for days. dateTimePhrase joins these
 * pieces as its flags ask, and promptWords lists each distinct word the tables and these functions
 * can produce, one entry per word.
 */
#include "channel/spoken_numbers.h"

#include <QStringList>

namespace {

// Every entry ends with one blank; an empty entry is said as nothing.
const char* const kUnitsFeminine[] = {"",      "одна ",  "две ",  "три ",    "четыре ",
                                      "пять ", "шесть ", "семь ", "восемь ", "девять "};
// Only 1 and 2 change with gender; the digits 3 to 9 always come from kUnitsFeminine, whatever the
// gender.
const char* const kUnitsMasculine[] = {"", "один ", "два "};
const char* const kUnitsNeuter[] = {"", "одно ", "два "};
const char* const kTeens[] = {"десять ",       "одиннадцать ", "двенадцать ",  "тринадцать ",
                              "четырнадцать ", "пятнадцать ",  "шестнадцать ", "семнадцать ",
                              "восемнадцать ", "девятнадцать "};
// Index 1 stays empty because a tens digit of 1 is said through kTeens together with the digit
// after it.
const char* const kTens[] = {"",
                             "",
                             "двадцать ",
                             "тридцать ",
                             "сорок ",
                             "пятьдесят ",
                             "шестьдесят ",
                             "семьдесят ",
                             "восемьдесят ",
                             "девяносто "};
const char* const kHundreds[] = {"",         "сто ",      "двести ",  "триста ",    "четыреста ",
                                 "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};
const char* const kOrdinalUnits[] = {"",       "первое ", "второе ",  "третье ",  "четвертое ",
                                     "пятое ", "шестое ", "седьмое ", "восьмое ", "девятое "};
const char* const kOrdinalTeens[] = {
    "десятое ",     "одиннадцатое ", "двенадцатое ", "тринадцатое ",   "четырнадцатое ",
    "пятнадцатое ", "шестнадцатое ", "семнадцатое ", "восемнадцатое ", "девятнадцатое "};
// Cardinal tens said before an ordinal unit, as in "двадцать первое"; only days 20 to 39 can reach
// them, and the round 20 and 30 are returned whole by DayToPhrase.
const char* const kOrdinalTens[] = {"", "", "двадцать ", "тридцать "};
// One, few, many of each group above the units: thousands, millions, billions, trillions.
const char* const kScales[][3] = {{"тысяча ", "тысячи ", "тысяч "},
                                  {"миллион ", "миллиона ", "миллионов "},
                                  {"миллиард ", "миллиарда ", "миллиардов "},
                                  {"триллион ", "триллиона ", "триллионов "}};
const char* const kWeekdays[] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};
// Each month name starts with a blank so it can follow the day with no separator added.
const char* const kMonths[] = {" января",   " февраля", " марта",  " апреля",
                               " мая",      " июня",    " июля",   " августа",
                               " сентября", " октября", " ноября", " декабря"};
// Fifteen digits make five groups of three, and the highest group uses kScales[3]; a sixteenth
// digit would index past kScales.
constexpr int kMaxDigits = 15;

// The tables hold UTF-8 literals, so they are decoded as UTF-8.
QString word(const char* w) {
    return QString::fromUtf8(w);
}

// The digits as numbers 0 to 9, anything else as 0.
QList<int> digitsOf(const QString& text) {
    QList<int> out;
    for (QChar c : text) {
        out.append(c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0);
    }
    return out;
}

}  // namespace

// Only the last two characters count, and a text that does not parse counts as 0, which gives
// many. Worked: 21 gives one; 11 has last digit 1 but is excluded, and since 1 < 2 it gives many;
// 12 to 14 give many; 22 gives few; 5 and 0 give many.
QString GeniCase(const QString& number, const QString& one, const QString& few,
                 const QString& many) {
    bool ok = false;
    int n = number.right(2).toInt(&ok);
    if (!ok) {
        n = 0;
    }
    const int last = n % 10;
    if (last == 1 && n != 11) {
        return one;
    }
    if (last < 2 || last > 4 || (n > 11 && n < 15)) {
        return many;
    }
    return few;
}

QString NumeralToPhrase(const QString& text, TGender gender) {
    // Longer texts are beyond the largest group the words name: their last 15 digits.
    QList<int> d = digitsOf(text.right(kMaxDigits));
    // Non-digits have already become 0, so "1a" is read as 10.
    const int len = static_cast<int>(d.size());
    QString phrase;
    // True once the current group of three has a nonzero digit; the scale word is added only then,
    // so 1000000 says its millions word and no thousands word.
    bool marked = false;
    for (int i = 0; i < len; ++i) {
        const int pos = len - i;  // from the right, 1-based
        // Group 0 holds the units, 1 the thousands, and up to 4 the trillions, whose scale word is
        // kScales[group - 1].
        const int group = (pos - 1) / 3;
        const int v = d[i];
        switch (pos % 3) {
            case 0:  // hundreds
                phrase += word(kHundreds[v]);
                marked = marked || v != 0;
                break;
            case 2:  // tens
                if (v == 1) {
                    // A 1 in the tens takes the next digit with it and zeroes that digit, so the
                    // units step adds no word. Worked for 11000: "одиннадцать " is added, the
                    // following 1 becomes 0, and the units step then adds the scale word
                    // GeniCase("0") picks, "тысяч ".
                    phrase += word(kTeens[i + 1 < len ? d[i + 1] : 0]);
                    if (i + 1 < len) {
                        d[i + 1] = 0;
                    }
                } else {
                    phrase += word(kTens[v]);
                }
                marked = marked || v != 0;
                break;
            default: {  // units
                if (v == 1 || v == 2) {
                    // Thousands are feminine; millions and larger are masculine.
                    const TGender g = group == 1 ? gnFeminine : (group >= 2 ? gnMasculine : gender);
                    phrase += word(g == gnFeminine ? kUnitsFeminine[v]
                                   : g == gnNeuter ? kUnitsNeuter[v]
                                                   : kUnitsMasculine[v]);
                } else {
                    phrase += word(kUnitsFeminine[v]);
                }
                marked = marked || v != 0;
                if (marked && group >= 1) {
                    const char* const* s = kScales[group - 1];
                    // Only the units digit decides the scale form; after a teen it has become 0,
                    // which yields the many form.
                    phrase += GeniCase(QString::number(v), word(s[0]), word(s[1]), word(s[2]));
                }
                marked = false;
                break;
            }
        }
    }
    phrase = phrase.trimmed();
    // An input with no nonzero digit, empty included, comes out as "ноль".
    return phrase.isEmpty() ? QStringLiteral("ноль") : phrase;
}

QString DayToPhrase(const QString& day) {
    bool ok = false;
    int n = day.trimmed().toInt(&ok);
    if (!ok) {
        n = 0;
    }
    // Anything outside 1 to 31, or a text that does not parse, is said as the first.
    if (n <= 0 || n >= 32) {
        return QStringLiteral("первое");
    }
    // The ordinal tens table holds only the cardinal words used before a unit, so the round days
    // 20 and 30 are returned whole here.
    if (n == 20) {
        return QStringLiteral("двадцатое");
    }
    if (n == 30) {
        return QStringLiteral("тридцатое");
    }
    QList<int> d = digitsOf(QString::number(n));
    QString phrase;
    const int len = static_cast<int>(d.size());
    for (int i = 0; i < len; ++i) {
        if (len - i == 2) {
            if (d[i] == 1) {
                // Worked for 15: "пятнадцатое " is added and the 5 is zeroed, so the units step
                // adds kOrdinalUnits[0], which is empty; for 21, "двадцать " then "первое ".
                phrase += word(kOrdinalTeens[d[i + 1]]);
                d[i + 1] = 0;
            } else {
                phrase += word(kOrdinalTens[d[i]]);
            }
        } else {
            phrase += word(kOrdinalUnits[d[i]]);
        }
    }
    return phrase.trimmed();
}

QStringList promptWords() {
    QStringList words;
    // Words are trimmed and kept in first-seen order without repeats, so "два ", which appears in
    // both the masculine and the neuter tables, is listed once.
    auto add = [&](const char* const* table, int size) {
        for (int i = 0; i < size; ++i) {
            const QString w = word(table[i]).trimmed();
            if (!w.isEmpty() && !words.contains(w)) {
                words << w;
            }
        }
    };
    add(kUnitsFeminine, 10);
    add(kUnitsMasculine, 3);
    add(kUnitsNeuter, 3);
    add(kTeens, 10);
    add(kTens, 10);
    add(kHundreds, 10);
    add(kOrdinalUnits, 10);
    add(kOrdinalTeens, 10);
    add(kOrdinalTens, 4);
    for (const auto& scale : kScales) {
        add(scale, 3);
    }
    add(kWeekdays, 7);
    add(kMonths, 12);
    // Words the functions build in code rather than take from a table: the zero word, the two
    // round ordinal days, and the year, hour and minute words.
    const char* const more[] = {"ноль", "двадцатое", "тридцатое", "год",    "час",
                                "часа", "часов",     "минута",    "минуты", "минут"};
    add(more, 10);
    return words;
}

QString dateTimePhrase(int flags, const QDateTime& t) {
    QString phrase;
    const QDate date = t.date();
    const QTime time = t.time();
    if (flags & sdWeekday) {
        // QDate numbers the days from Monday as 1 to Sunday as 7, and % 7 turns Sunday into 0,
        // where kWeekdays starts.
        phrase += word(kWeekdays[date.dayOfWeek() % 7]);
    }
    if (flags & sdDay) {
        phrase += QLatin1Char(' ') + DayToPhrase(QString::number(date.day()));
    }
    if (flags & sdMonth) {
        phrase += word(kMonths[date.month() - 1]);
    }
    if (flags & sdYear) {
        // The year is said after the word "год", with the masculine forms.
        phrase +=
            QStringLiteral(" год ") + NumeralToPhrase(QString::number(date.year()), gnMasculine);
    }
    if (flags & sdHours) {
        const QString h = QString::number(time.hour());
        // Hours take masculine numbers to agree with "час", so 21 gives "двадцать один час";
        // minutes take feminine ones, so 21 gives "двадцать одна минута".
        phrase +=
            QLatin1Char(' ') + NumeralToPhrase(h, gnMasculine) + QLatin1Char(' ') +
            GeniCase(h, QStringLiteral("час"), QStringLiteral("часа"), QStringLiteral("часов"));
    }
    if (flags & sdMinutes) {
        const QString m = QString::number(time.minute());
        phrase += QLatin1Char(' ') + NumeralToPhrase(m, gnFeminine) + QLatin1Char(' ') +
                  GeniCase(m, QStringLiteral("минута"), QStringLiteral("минуты"),
                           QStringLiteral("минут"));
    }
    // Trimming removes the leading blank left when the weekday is not asked for.
    return phrase.trimmed();
}
