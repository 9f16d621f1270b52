/*
 * Tests the dialogs' number checks against known gains and error texts, and the keys each edit
 * accepts.
 */
#include "effect_input.h"

#include <gtest/gtest.h>

#include "messages.h"

using namespace sonalet;

TEST(EffectInput, LevelDialogChecksAndGains) {
    struct Case {
        const char* text;
        LevelUnit unit;
        QString error;
        long double gain;
    };
    const Case cases[] = {
        {"6", LevelUnit::Decibels, {}, 1.99526231496888L},
        {"-6", LevelUnit::Decibels, {}, 0.501187233627272L},
        {"0", LevelUnit::Decibels, {}, 1.0L},
        {"50", LevelUnit::Percent, {}, 0.5L},
        {"2,5", LevelUnit::Times, {}, 2.5L},
        {"-1", LevelUnit::Percent, msg::kNegativeNumber, 0},
        {"-0,5", LevelUnit::Times, msg::kNegativeNumber, 0},
        {"", LevelUnit::Decibels, msg::kBadNumber, 0},
        {"1-2", LevelUnit::Times, msg::kBadNumber, 0},
        {"abc", LevelUnit::Percent, msg::kBadNumber, 0},
    };
    for (const Case& c : cases) {
        const NumberCheck r = checkLevelInput(c.text, c.unit);
        EXPECT_EQ(r.error, c.error) << c.text;
        if (c.error.isEmpty()) {
            // The gain is compared only for valid input, within 1e-12, since the number is parsed
            // as a double.
            EXPECT_NEAR(static_cast<double>(r.value), static_cast<double>(c.gain), 1e-12) << c.text;
        }
    }
}

TEST(EffectInput, ReferenceLevelUsesTheDecimalComma) {
    const NumberCheck start = checkSampleLevel(kSampleLevelStart);
    ASSERT_TRUE(start.ok());
    EXPECT_DOUBLE_EQ(static_cast<double>(start.value), 0.25);
    // A decimal point is refused, because the Russian locale expects a comma.
    EXPECT_EQ(checkSampleLevel("0.25").error, msg::kBadNumberFormat);
    EXPECT_EQ(checkSampleLevel("").error, msg::kBadNumberFormat);
}

TEST(EffectInput, EditsAcceptOnlyTheirKeys) {
    EXPECT_TRUE(isLevelEditKey(u'-'));
    EXPECT_TRUE(isLevelEditKey(QChar(8)));
    EXPECT_FALSE(isLevelEditKey(u'e'));
    EXPECT_FALSE(isSampleLevelKey(u'-'));
    EXPECT_TRUE(isSampleLevelKey(u','));
    EXPECT_FALSE(isMaxGainKey(u','));
    EXPECT_TRUE(isMaxGainKey(u'7'));
    // Only ASCII 0–9 count as digits, not every Unicode digit.
    EXPECT_FALSE(isMaxGainKey(QChar(0x0663)));  // an Arabic-Indic digit
}
