/*
 * Checks the sample-size conversion: every 8-bit value survives a trip to 16 bits and back
 * exactly, and 16 to 8 bits truncates toward zero and drops an odd trailing byte.
 */
#include "sample_convert.h"

#include <gtest/gtest.h>

#include "test_support.h"

using namespace sonalet;

TEST(SampleConvert, Every8BitValueSurvivesTheRoundTrip) {
    QByteArray all(256, '\0');
    for (int u = 0; u < 256; ++u) {
        all[u] = static_cast<char>(u);
    }
    const QByteArray wide = convert8To16(all);
    ASSERT_EQ(wide.size(), 512);
    for (int u = 0; u < 256; ++u) {
        EXPECT_EQ(wire::readLE<int16_t>(wide.constData() + 2 * u), (u - 128) * 256) << u;
    }
    EXPECT_EQ(convert16To8(wide), all);
}

TEST(SampleConvert, SixteenToEightTruncatesTowardZero) {
    struct Case {
        int16_t in;
        uint8_t out;
    };
    // -255 / 256 truncates to 0, so it maps to 128 like -1; -257 truncates to -1, so it maps to
    // 127.
    const Case cases[] = {
        {0, 128},   {-1, 128},    {-255, 128}, {-256, 127}, {255, 128},
        {256, 129}, {32767, 255}, {-32768, 0}, {-32767, 1}, {-257, 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to8Bit(c.in), c.out) << c.in;
    }
    // -256 gives 127 (0x7f) and 512 gives 130 (0x82); the appended odd byte is dropped.
    EXPECT_EQ(convert16To8(sonalet::fixture::samples16({-256, 512}) + "x"),
              QByteArray("\x7f\x82", 2));
}
