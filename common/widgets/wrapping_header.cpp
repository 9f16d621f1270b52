/*
 * Wraps a horizontal header's titles at spaces to their section's width and makes each section as
 * high as its lines need. paintSection and sectionSizeFromContents both wrap through textRoom at
 * the section's width, so the height asked for matches the lines drawn. leastSectionWidth gives
 * the width below which a word would be cut, and fitHeight makes the header as high as its tallest
 * shown section. Vertical headers are left to QHeaderView.
 */
#include "widgets/wrapping_header.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

namespace widgets {

namespace {

int margins(const QHeaderView* header) {
    return 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

}  // namespace

WrappingHeader::WrappingHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

QString WrappingHeader::title(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                   : QString();
}

int WrappingHeader::textRoom(int sectionWidth) const {
    int room = sectionWidth - margins(this);
    if (isSortIndicatorShown()) {
        // The sort indicator takes a font height and half the margins beside the text.
        room -= fontMetrics().height() + margins(this) / 2;
    }
    return room;
}

int WrappingHeader::leastSectionWidth(int logicalIndex) const {
    // What the section needs beside the text, and the longest word.
    const QString text = title(logicalIndex);
    const int beside = QHeaderView::sectionSizeFromContents(logicalIndex).width() -
                       widestLine(text, fontMetrics());
    // Wrapping at width 0 puts each word on a line of its own, so the widest line is the longest
    // word.
    return widestLine(wrappedTitle(text, fontMetrics(), 0), fontMetrics()) + beside;
}

void WrappingHeader::fitHeight() {
    int height = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i)) {
            height = std::max(height, sectionSizeFromContents(i).height());
        }
    }
    setMinimumHeight(height);
    if (parentWidget()) {
        // Called by name, so that the view lays out its header and cells again at the new height.
        QMetaObject::invokeMethod(parentWidget(), "updateGeometries");
    }
}

void WrappingHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || orientation() != Qt::Horizontal) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.text = wrappedTitle(opt.text, opt.fontMetrics, textRoom(rect.width()));
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

QSize WrappingHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (orientation() != Qt::Horizontal || count() <= logicalIndex) {
        return size;
    }
    // As many lines as the title takes at the section's width now.
    const QString text = title(logicalIndex);
    // Only the lines that wrapping adds count, as the base size already holds the title's own
    // lines: "Номер объекта" wrapped in two adds one font height.
    const int lines = static_cast<int>(
        wrappedTitle(text, fontMetrics(), textRoom(sectionSize(logicalIndex))).count('\n') -
        text.count('\n'));
    size.rheight() += std::max(0, lines) * fontMetrics().height();
    return size;
}

WrappingHeader* useWrappingHeader(QTableView& grid) {
    auto* header = new WrappingHeader(Qt::Horizontal, &grid);
    grid.setHorizontalHeader(header);
    return header;
}

}  // namespace widgets
