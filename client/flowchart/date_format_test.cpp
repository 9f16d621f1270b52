#include "flowchart/date_format.h"

#include <gtest/gtest.h>

namespace flowchart {
namespace {

TEST(DateFormat, WordsInTheirOrderAndThePlaceOfTheDate) {
    const struct {
        uint8_t flags;
        const char* text;
    } cases[] = {
        {0, "не произносить дату"},
        {1, "день недели, произнести в начале сообщения"},
        {95, "день недели, число, месяц, часы, минуты, произнести в конце сообщения"},
        // The year is named before the time although its bit is higher.
        {63, "день недели, число, месяц, год, часы, минуты, произнести в начале сообщения"},
        {32 + 8, "год, часы, произнести в начале сообщения"},
        {64, "произнести в конце сообщения"},
        {127, "день недели, число, месяц, год, часы, минуты, произнести в конце сообщения"},
        {128 + 2, "число, произнести в начале сообщения"},  // a bit of no meaning is ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFormatText(c.flags), QString::fromUtf8(c.text)) << int(c.flags);
    }
}

TEST(DateFormat, DialogChoicesRoundTripAndPlaceAloneMeansNoDate) {
    for (uint32_t flags = 1; flags < 128; ++flags) {
        if (flags == 64) {
            continue;
        }
        EXPECT_EQ(dateFormatFlags(dateFormatChoice(flags)), flags) << flags;
    }
    EXPECT_EQ(dateFormatChoice(0), DateFormatChoice{});
    EXPECT_EQ(dateFormatFlags(dateFormatChoice(64)), 0u);

    DateFormatChoice c;
    c.atEnd = true;
    c.day = true;
    EXPECT_EQ(dateFormatFlags(c), 0u);  // the boxes count only with "Произносить дату"
    c.sayDate = true;
    EXPECT_EQ(dateFormatFlags(c), 66u);
    c.day = false;
    EXPECT_EQ(dateFormatFlags(c), 0u);  // only "в конце сообщения"
}

}  // namespace
}  // namespace flowchart
