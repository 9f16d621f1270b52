#pragma once
// For parameterised layout cases over the desktops' fonts: the font set before a
// fixture builds its window, and the cases' names.

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <string>

#include "widgets/layout_check_test_util.h"

namespace widgets::testing {

// A fixture's first base: the application's font is DejaVu Sans of `points` before
// the fixture's other bases build their windows, as a desktop's font is.
class FontFirst {
protected:
    explicit FontFirst(int points) : font_(points) {
        if (!DesktopFont::installed()) {
            ADD_FAILURE()
                << "no DejaVu Sans (fonts-dejavu-core): the case would measure another font";
        }
    }
    DesktopFont font_;
};

// The sizes a page of the console is checked at: the console's default and the screen.
inline const QSize kConsoleSizes[] = {{840, 665}, {1280, 800}};

// A login as long as a login takes (20 characters), of the widest Latin capitals.
inline const QString kLongestLogin = QStringLiteral("WMWMWMWMWMWMWMWMWMZ9");

// "840x665": a size in a picture's or a case's name.
inline QString sizeName(QSize s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// "DejaVuSans12pt": the name of a case at a desktop's font.
inline std::string fontName(const ::testing::TestParamInfo<int>& points) {
    return "DejaVuSans" + std::to_string(points.param) + "pt";
}

}  // namespace widgets::testing
