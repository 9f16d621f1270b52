#include "widgets/column_fit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

int sum(const std::vector<int>& v) {
    return std::accumulate(v.begin(), v.end(), 0);
}

TEST(ColumnFit, TheWidestColumnsGiveWayFirst) {
    // A date, a type and a message; titles need 60 px each.
    const std::vector<int> least{60, 60, 60};
    const std::vector<int> wants{130, 100, 400};
    const struct {
        const char* what;
        int room;
        std::vector<int> widths;
    } cases[] = {
        {"room for all: as wanted", 700, {130, 100, 400}},
        {"a little short: the message alone gives", 500, {130, 100, 270}},
        {"down to the date: both at one level", 340, {120, 100, 120}},
        {"down to the type: all three at one level", 300, {100, 100, 100}},
        {"further: all three still at one level", 240, {80, 80, 80}},
        {"no room: the titles", 100, {60, 60, 60}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widgets::fitColumns(wants, {}, least, c.room), c.widths) << c.what;
    }
    // The event log at 1280 px: every column of short values keeps its content, the
    // message alone gives the 162 px that are missing, even below its usual 350 px.
    EXPECT_EQ(widgets::fitColumns({60, 140, 182, 159, 480, 100, 150}, {},
                                  {30, 90, 90, 90, 90, 60, 90}, 1109),
              (std::vector<int>{60, 140, 182, 159, 318, 100, 150}));
}

TEST(ColumnFit, RoomBeyondTheTextsGoesBeforeAnyText) {
    // The event log at 1000 px: the channel ("CH1") and the command ("0") are wider
    // than their titles need; what they have beyond goes first, then the widest.
    const std::vector<int> wants{60, 140, 182, 159, 480, 100, 150};
    const std::vector<int> needs{40, 140, 182, 159, 480, 60, 130};
    const std::vector<int> least{30, 90, 90, 90, 90, 60, 90};
    EXPECT_EQ(widgets::fitColumns(wants, needs, least, 1211),
              (std::vector<int>{60, 140, 182, 159, 480, 60, 130}))
        << "the widest with room beyond their texts, the command and the channel, give 60 px";
    EXPECT_EQ(widgets::fitColumns(wants, needs, least, 848),
              (std::vector<int>{40, 140, 160, 159, 159, 60, 130}))
        << "all such room, then the message and the type, the widest, down to the code";
}

TEST(ColumnFit, PixelsLeftByRoundingGoToTheFirstColumnsCut) {
    const std::vector<int> widths = widgets::fitColumns({200, 200, 200}, {}, {50, 50, 50}, 301);
    EXPECT_EQ(widths, (std::vector<int>{101, 100, 100}));
    EXPECT_EQ(sum(widths), 301);
}

TEST(ColumnFit, AHiddenColumnStaysHiddenAndTitlesAreTheLeast) {
    EXPECT_EQ(widgets::fitColumns({80, 0, 300}, {}, {40, 40, 40}, 230),
              (std::vector<int>{80, 0, 150}));
    EXPECT_EQ(widgets::fitColumns({80, 0, 300}, {}, {70, 40, 90}, 100),
              (std::vector<int>{70, 0, 90}))
        << "no room: every column at its title";
}

}  // namespace
