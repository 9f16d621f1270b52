/*
 * Checks formatPosition against a table of samples and rates, printing the sample of any failing
 * case, and checks positionText's sample-number form.
 */
#include "position_text.h"

#include <gtest/gtest.h>

using sonalet::view::formatPosition;

TEST(PositionText, WholeMillisecondsWithoutLeadingZeros) {
    struct Case {
        int64_t sample;
        uint32_t rate;
        const char* text;
    };
    // Cases cover truncation, hidden and shown hour and minute fields, hours past a day and a zero
    // rate.
    const Case cases[] = {
        {0, 11025, "0.000"},
        {2756, 11025, "0.249"},  // 249.977 ms
        {11025, 44100, "0.250"},
        {55346, 11025, "5.020"},  // 5020.04 ms
        {3, 1000, "0.003"},       // 0.003 s is not 2.999 ms
        {65 * 11025, 11025, "1:5.000"},
        {3605 * 22050, 22050, "1:0:5.000"},
        {int64_t{30} * 3600 * 11025, 11025, "30:0:0.000"},  // hours do not wrap at a day
        {7, 0, "0.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatPosition(c.sample, c.rate), QString::fromLatin1(c.text)) << c.sample;
    }
    EXPECT_EQ(sonalet::view::positionText(1234, 11025, true), "1234");
}
