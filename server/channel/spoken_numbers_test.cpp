/*
 * Checks the Russian phrase builders against fixed UTF-8 expectations: NumeralToPhrase in all
 * three genders, GeniCase agreement, DayToPhrase ordinals, dateTimePhrase under single and
 * combined flags, and that promptWords covers every word these produce, each listed once. Each
 * test builds its inputs from literals and compares with QString::fromUtf8, streaming the input
 * into the failure message so a failing row can be found.
 */
#include "channel/spoken_numbers.h"

#include <gtest/gtest.h>

#include <QSet>

#include "testing/channel_rig.h"

namespace {

TEST(SpokenNumbers, NumbersInEachGender) {
    struct Case {
        const char* digits;
        const char* masculine;
        const char* feminine;
        // A null feminine pointer means only the masculine form is checked for that row; the
        // neuter field is then never read.
        const char* neuter;
    } cases[] = {
        {"0", "ноль", "ноль", "ноль"},
        {"1", "один", "одна", "одно"},
        {"2", "два", "две", "два"},
        {"5", "пять", "пять", "пять"},
        {"11", "одиннадцать", "одиннадцать", "одиннадцать"},
        {"12", "двенадцать", "двенадцать", "двенадцать"},
        {"21", "двадцать один", "двадцать одна", "двадцать одно"},
        {"22", "двадцать два", "двадцать две", "двадцать два"},
        {"100", "сто", "сто", "сто"},
        {"342", "триста сорок два", "триста сорок две", "триста сорок два"},
        {"1001", "одна тысяча один", "одна тысяча одна", "одна тысяча одно"},
        {"2000", "две тысячи", "две тысячи", "две тысячи"},
        {"5000", "пять тысяч", "пять тысяч", "пять тысяч"},
        {"11000", "одиннадцать тысяч", "одиннадцать тысяч", "одиннадцать тысяч"},
        {"21000", "двадцать одна тысяча", "двадцать одна тысяча", "двадцать одна тысяча"},
        {"1000000", "один миллион", "один миллион", "один миллион"},
        {"2000000", "два миллиона", "два миллиона", "два миллиона"},
        {"5000000", "пять миллионов", "пять миллионов", "пять миллионов"},
        {"2001002", "два миллиона одна тысяча два", "два миллиона одна тысяча две",
         "два миллиона одна тысяча два"},
        {"1000000000", "один миллиард", "один миллиард", "один миллиард"},
        {"12000000000000", "двенадцать триллионов", "двенадцать триллионов",
         "двенадцать триллионов"},
        {"999999999999999",
         "девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов девятьсот "
         "девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять",
         nullptr, nullptr},
        {"000", "ноль", "ноль", "ноль"},
        {"", "ноль", "ноль", "ноль"},
        {"1a3", "сто три", "сто три", "сто три"},  // a character that is not a digit is 0
    };
    // Masculine is always checked; the gendered forms are checked only on rows that give them.
    for (const Case& c : cases) {
        EXPECT_EQ(NumeralToPhrase(c.digits, gnMasculine), QString::fromUtf8(c.masculine))
            << c.digits;
        if (c.feminine) {
            EXPECT_EQ(NumeralToPhrase(c.digits, gnFeminine), QString::fromUtf8(c.feminine))
                << c.digits;
            EXPECT_EQ(NumeralToPhrase(c.digits, gnNeuter), QString::fromUtf8(c.neuter)) << c.digits;
        }
    }
}

// The rows exercise the last-two-characters rule: 11 to 14 and 111 take the "many" form although
// their last digit is 1 to 4, while 21 and 22 follow their last digit; "0" and "x" also give
// "many".
TEST(SpokenNumbers, AgreementAndDays) {
    struct Case {
        const char* n;
        const char* form;
    } forms[] = {{"1", "час"},    {"21", "час"},   {"2", "часа"},    {"4", "часа"},
                 {"11", "часов"}, {"12", "часов"}, {"14", "часов"},  {"5", "часов"},
                 {"0", "часов"},  {"22", "часа"},  {"111", "часов"}, {"x", "часов"}};
    for (const Case& c : forms) {
        EXPECT_EQ(GeniCase(c.n, "час", "часа", "часов"), QString::fromUtf8(c.form)) << c.n;
    }
    // Days 0 and 32 and the non-numeric "abc" all fall back to "первое".
    struct Day {
        const char* day;
        const char* phrase;
    } days[] = {{"1", "первое"},           {"3", "третье"},           {"12", "двенадцатое"},
                {"20", "двадцатое"},       {"21", "двадцать первое"}, {"30", "тридцатое"},
                {"31", "тридцать первое"}, {"0", "первое"},           {"32", "первое"},
                {"abc", "первое"}};
    for (const Day& d : days) {
        EXPECT_EQ(DayToPhrase(d.day), QString::fromUtf8(d.phrase)) << d.day;
    }
}

TEST(SpokenNumbers, DatesAndTimesUnderEachFlag) {
    // 22 March 2026 is a Sunday, so every phrase with sdWeekday starts with "воскресенье".
    const QDateTime t(QDate(2026, 3, 22), QTime(14, 1));  // a Sunday
    // Flags 31 are 1+2+4+8+16 (all but year and sdAfterMessage); 95 adds sdAfterMessage (64),
    // which leaves the phrase unchanged; 127 adds the year, spoken as "год" plus the number,
    // between the month and the hours.
    struct Case {
        int flags;
        const char* phrase;
    } cases[] = {
        {0, ""},
        {sdWeekday, "воскресенье"},
        {sdDay, "двадцать второе"},
        {sdMonth, "марта"},
        {sdYear, "год две тысячи двадцать шесть"},
        {sdHours | sdMinutes, "четырнадцать часов одна минута"},
        {31, "воскресенье двадцать второе марта четырнадцать часов одна минута"},
        {95, "воскресенье двадцать второе марта четырнадцать часов одна минута"},
        {127,
         "воскресенье двадцать второе марта год две тысячи двадцать шесть четырнадцать "
         "часов одна минута"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateTimePhrase(c.flags, t), QString::fromUtf8(c.phrase)) << c.flags;
    }
    // Flags 24 are sdHours|sdMinutes: 21 takes the singular "час" and zero minutes give "ноль
    // минут".
    EXPECT_EQ(dateTimePhrase(24, QDateTime(QDate(2026, 3, 23), QTime(21, 0))),
              "двадцать один час ноль минут");
    // Midnight does not shift the weekday: 23 March 2026 is spoken as Monday.
    EXPECT_EQ(dateTimePhrase(1, QDateTime(QDate(2026, 3, 23), QTime(0, 0))), "понедельник");
}

// Collects, without repeats, every word of a generated phrase that promptWords lacks, so one
// failure lists them all.
TEST(SpokenNumbers, EveryWordOfEveryPhraseHasItsPrompt) {
    const QStringList words = promptWords();
    QStringList missing;
    auto check = [&](const QString& phrase) {
        for (const QString& w : phrase.split(' ', Qt::SkipEmptyParts)) {
            if (!words.contains(w) && !missing.contains(w)) {
                missing << w;
            }
        }
    };
    // The sample numbers reach teens, round tens, hundreds, every group size and the 15-digit
    // limit.
    for (qint64 n :
         {0LL, 1LL, 2LL, 13LL, 19LL, 40LL, 99LL, 115LL, 999LL, 1234567LL, 890123456789012LL}) {
        for (TGender g : {gnMasculine, gnFeminine, gnNeuter}) {
            check(NumeralToPhrase(QString::number(n), g));
        }
    }
    for (int day = 1; day <= 31; ++day) {
        // Month 1 + day % 12 and day-of-month day % 28 + 1 stay valid in every month; e.g. day 31
        // gives 4 August at 07:02.
        const QDateTime t(QDate(2026, 1 + day % 12, day % 28 + 1), QTime(day % 24, day * 2 % 60));
        check(dateTimePhrase(127, t));
        check(DayToPhrase(QString::number(day)));
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
    // The list equals its set in size only when no word is listed twice.
    EXPECT_EQ(words.size(), QSet<QString>(words.begin(), words.end()).size());
}

}  // namespace
