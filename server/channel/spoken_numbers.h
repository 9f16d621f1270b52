#pragma once
// Russian words for numbers, days, dates and times, with gender and number agreement.
// A phrase is words separated by single blanks; each word is one prompt file.

#include <QDateTime>
#include <QString>
#include <QStringList>

enum TGender { gnMasculine = 0, gnFeminine = 1, gnNeuter = 2 };

// Which parts of a date a channel speaks.
enum TSayDateFlags : int {
    sdWeekday = 1,
    sdDay = 2,
    sdMonth = 4,
    sdHours = 8,
    sdMinutes = 16,
    sdYear = 32,
    sdAfterMessage = 64,
};

// The form that agrees with the number written in `number` (its last two characters).
QString GeniCase(const QString& number, const QString& one, const QString& few,
                 const QString& many);

// The number written in `digits` (at most 15 digits; characters that are not digits count
// as 0) in words of the given gender; thousands are feminine, millions and larger groups
// masculine, as Russian requires. All zeros give "ноль".
QString NumeralToPhrase(const QString& digits, TGender gender);

// The day of the month as a neuter ordinal ("двадцать первое").
QString DayToPhrase(const QString& day);

// Every word the phrases above can hold, each once: the prompt files a channel needs.
QStringList promptWords();

// The parts of `t` that `flags` asks for, in the order weekday, day, month, year, hours,
// minutes.
QString dateTimePhrase(int flags, const QDateTime& t);
