#pragma once
// The values of the level and normalization dialogs and the checks their "ОК"
// buttons make, kept apart from the widgets.

#include <QChar>
#include <QString>

namespace sonalet {

enum class LevelUnit { Decibels, Percent, Times };

// What the level dialog hands back.
struct LevelChoice {
    long double gain = 1;
    bool removeDc = false;
};

// What the normalization dialog hands back.
struct NormalizeChoice {
    bool removeDc = false;
    bool rms = false;  // false: to the peak
    long double referenceLevel = 0.25;
    int maxGainDb = 15;
};

constexpr int kMaxGainDbMin = 1;
constexpr int kMaxGainDbMax = 50;
constexpr int kMaxGainDbStart = 15;
inline const QString kSampleLevelStart = QStringLiteral("0,25");

// The result of checking a dialog's number: `error` is empty when it is valid.
struct NumberCheck {
    long double value = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads a number as the Russian desktop writes it (decimal comma).
bool parseLocalNumber(const QString& text, long double* value);

// The level dialog's check: a number, not negative in percent or times; the
// value is the gain factor (decibels d -> 10^(d / 20), percent p -> p / 100).
NumberCheck checkLevelInput(const QString& text, LevelUnit unit);

// The normalization dialog's check of the reference level.
NumberCheck checkSampleLevel(const QString& text);

// Keys the dialogs' edits accept (Backspace included).
bool isLevelEditKey(QChar c);
bool isSampleLevelKey(QChar c);
bool isMaxGainKey(QChar c);

}  // namespace sonalet
