#pragma once
// For parameterised layout cases over the font steps: the font made larger before
// a fixture builds its window, and the cases' names.

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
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

// The sizes a page of the console is checked at: the console's default and the screen.
inline const QSize kConsoleSizes[] = {{840, 665}, {1280, 800}};

// "840x665": a size in a picture's or a case's name.
inline QString sizeName(QSize s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// "DesktopFont", "Font2PointsLarger": the name of a case at a font step.
inline std::string fontStepName(const ::testing::TestParamInfo<int>& step) {
    return step.param == 0 ? std::string("DesktopFont")
                           : "Font" + std::to_string(step.param) + "PointsLarger";
}

}  // namespace widgets::testing
