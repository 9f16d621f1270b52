#pragma once
// The width a text of several lines takes on the screen.

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace widgets {

// The width of the longest line of `text`.
inline int widestLine(const QString& text, const QFontMetrics& fm) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, fm.horizontalAdvance(line));
    }
    return widest;
}

}  // namespace widgets
