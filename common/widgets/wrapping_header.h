#pragma once
// A grid's column header whose titles go on to a second line (at a space) when
// their column is narrower than the title, so that a grid narrowed to fit its
// window still shows every title whole.

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <algorithm>

#include "widgets/text_width.h"

class QTableView;

namespace widgets {

// `title` broken at spaces into lines no wider than `width` where it can be; a
// single word wider than `width` stays whole on its line.
inline QString wrappedTitle(const QString& title, const QFontMetrics& fm, int width) {
    QStringList lines;
    for (const QString& given : title.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

class WrappingHeader : public QHeaderView {
public:
    explicit WrappingHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The least width of a section: its title's longest word, with the margins.
    int leastSectionWidth(int logicalIndex) const;
    // Makes the header as high as the titles' lines at the sections' widths need.
    void fitHeight();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString title(int logicalIndex) const;
    // The room for the title's text in a section `sectionWidth` wide.
    int textRoom(int sectionWidth) const;
};

// Puts a wrapping header on `grid` (before the header is set up otherwise).
WrappingHeader* useWrappingHeader(QTableView& grid);

}  // namespace widgets
