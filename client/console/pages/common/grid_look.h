#pragma once
// The look the pages' grids share: the first column drawn as a grid's fixed
// column, and every other data row tinted (the even rows, counting the title
// row as row 0).

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QVariant>

namespace gridlook {

// Qt::BackgroundRole of a data cell.
inline QVariant background(int row, int column) {
    if (column == 0) {
        return QGuiApplication::palette().button();
    }
    if (row % 2 == 1) {
        return QColor(0xFF, 0xFF, 0xE0);
    }
    return {};
}

}  // namespace gridlook
