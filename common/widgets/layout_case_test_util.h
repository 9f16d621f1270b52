#pragma once
// For parameterised layout cases over the font steps: the font made larger before
// a fixture builds its window, and the cases' names.

#include <gtest/gtest.h>

#include <string>

#include "widgets/layout_check_test_util.h"

namespace widgets::testing {

// A fixture's first base: the application's font is `points` larger before the
// fixture's other bases build their windows, as a desktop's font is.
class FontFirst {
protected:
    explicit FontFirst(int points) : font_(points) {}
    FontStep font_;
};

// "DesktopFont", "Font2PointsLarger": the name of a case at a font step.
inline std::string fontStepName(const ::testing::TestParamInfo<int>& step) {
    return step.param == 0 ? std::string("DesktopFont")
                           : "Font" + std::to_string(step.param) + "PointsLarger";
}

}  // namespace widgets::testing
