#include "select_chunk.h"

#include <gtest/gtest.h>

using namespace sonalet::view;

TEST(SelectChunk, TimeFieldsAndBackAndTheBounds) {
    const TimeFields t = timeFieldsOf(3725 * 11025 + 5513, 11025);  // 1:02:05.500
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 2);
    EXPECT_EQ(t.seconds, 5);
    EXPECT_EQ(t.ms, 500);
    EXPECT_EQ(sampleOfTime(t, 11025), 3725 * 11025 + 5512);  // Trunc(5.5 x 11025)
    EXPECT_EQ(sampleOfTime({0, 0, 0, 1}, 44100), 44);
    // An end beyond the sound selects up to the last sample; reversed bounds swap.
    EXPECT_EQ(chunkBounds(10, 5000, 1000), std::make_pair(int64_t{10}, int64_t{999}));
    EXPECT_EQ(chunkBounds(700, 20, 1000), std::make_pair(int64_t{20}, int64_t{700}));
}
