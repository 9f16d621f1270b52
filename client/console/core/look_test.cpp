/*
 * Checks the look helpers against worked numbers: the version forms, rounding up, gradient rows,
 * keeping a hint off the right edge and placing a hint on one or two screens. It also checks how
 * the options time-out is shown in seconds and turned back into milliseconds.
 */
#include "look.h"

#include <gtest/gtest.h>

#include "options.h"

namespace {

TEST(Look, VersionForms) {
    EXPECT_EQ(look::versionText("1.2.3.4", true), QStringLiteral("1.2"));
    EXPECT_EQ(look::versionText("1.2.3.4", false), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(look::versionText("", true), QString());
    // The built-in version, whether set by the build or defaulted, must have four parts.
    EXPECT_EQ(look::versionText(false).count('.'), 3);
}

TEST(Look, CeilUp) {
    EXPECT_EQ(look::ceilUp(15.25), 16);
    EXPECT_EQ(look::ceilUp(15.0), 15);
    // -15.75 truncates to -15 and leaves a negative remainder, so nothing is added.
    EXPECT_EQ(look::ceilUp(-15.75), -15);
    EXPECT_EQ(look::ceilUp(0.0), 0);
}

TEST(Look, GradientRowsFromWhiteToSilver) {
    const uint32_t rows[] = {0xFFFFFF, 0xF0F0F0, 0xE0E0E0, 0xD0D0D0};
    for (int i = 0; i < 4; ++i) {
        // Each channel is 255 + ceilUp(i * -63 / 4): 255, then 255-15, 255-31 and 255-47.
        EXPECT_EQ(look::gradientStep(0xFFFFFF, 0xC0C0C0, i, 4), rows[i]) << i;
    }
    // Channels step independently.
    EXPECT_EQ(look::gradientStep(0x000000, 0x102030, 1, 2), 0x081018u);
}

TEST(Look, HintNearTheRightEdgeMovesLeft) {
    const QRect r = look::keepHintOnScreen(QRect(900, 50, 115, 20), 1020);  // ends 5 from edge
    EXPECT_EQ(r.left() + r.width(), 1010);
    EXPECT_EQ(r.width(), 115);
    EXPECT_EQ(r.top(), 50);
    EXPECT_EQ(look::keepHintOnScreen(QRect(100, 50, 115, 20), 1020), QRect(100, 50, 115, 20));
}

// A hint lies inside the screen's room for windows whatever its size and the mouse's place.
TEST(Look, HintLiesInsideTheScreen) {
    const QRect screen(0, 0, 1280, 774);  // a task bar below
    struct Case {
        const char* what;
        QPoint mouse;
        QSize size;
        QRect placed;
    };
    const Case cases[] = {
        {"below and right of the mouse", {100, 100}, {200, 40}, {102, 120, 200, 40}},
        {"near the right edge: left, 10 px off it", {1200, 100}, {200, 40}, {1070, 120, 200, 40}},
        {"near the bottom: above the mouse", {100, 760}, {200, 56}, {102, 703, 200, 56}},
        {"as wide as the screen: from its left edge", {600, 100}, {1280, 56}, {0, 120, 1280, 56}},
        {"higher than the room above the mouse: from the top",
         {100, 40},
         {200, 760},
         {102, 0, 200, 760}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(look::placeHint(c.mouse, c.size, screen), c.placed) << c.what;
    }
    // A screen right of another.
    EXPECT_EQ(look::placeHint({2500, 100}, {200, 40}, QRect(1280, 0, 1280, 1024)),
              QRect(2350, 120, 200, 40));
}

TEST(Options, TimeoutShownAndReturned) {
    EXPECT_EQ(options::secondsShown(10000), 10);
    // 450 s is capped at 300, and 500 ms truncates to 0 and is raised to the minimum of 1.
    EXPECT_EQ(options::secondsShown(450000), 300);
    EXPECT_EQ(options::secondsShown(500), 1);
    EXPECT_EQ(options::timeoutOf(25), 25000u);
}

}  // namespace
