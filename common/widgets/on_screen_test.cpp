/*
 * Checks that keptInside moves a frame into the available area and shrinks it where it is larger,
 * on a screen at the origin and on one to its right.
 */
#include "widgets/on_screen.h"

#include <gtest/gtest.h>

namespace {

// One frame with the result expected for it; `what` names the case in a failure message.
struct Case {
    const char* what;
    QRect frame;
    QRect kept;
};

TEST(KeptInside, MovesAndShrinksAWindowOntoTheScreen) {
    const QRect screen(0, 0, 1280, 760);  // the task bar takes the bottom 40 px
    // Example: a frame 600 wide may start at most at 1279 - 600 + 1 = 680; one 900 high is first
    // cut to 760, so its top can only be 0.
    const Case cases[] = {
        {"inside stays", {100, 50, 840, 665}, {100, 50, 840, 665}},
        {"past the right edge moves left", {900, 50, 600, 400}, {680, 50, 600, 400}},
        {"past the bottom moves up", {100, 500, 400, 300}, {100, 460, 400, 300}},
        {"left of the screen moves right", {-50, -20, 300, 200}, {0, 0, 300, 200}},
        {"wider than the screen shrinks", {-10, 0, 1500, 400}, {0, 0, 1280, 400}},
        {"taller than the screen shrinks", {10, 10, 400, 900}, {10, 0, 400, 760}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widgets::keptInside(c.frame, screen), c.kept) << c.what;
    }
    // A second screen to the right of the first.
    EXPECT_EQ(widgets::keptInside({2400, 100, 400, 300}, {1280, 0, 1280, 1024}),
              QRect(2160, 100, 400, 300));
}

}  // namespace
