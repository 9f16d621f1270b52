#include "widgets/wrapping_header.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

#include "widgets/column_fit.h"

namespace widgets {

namespace {

int margins(const QHeaderView* header) {
    return 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView& grid) : QObject(&grid), grid_(grid) {
        grid.viewport()->installEventFilter(this);
    }

    void setWants(std::vector<int> wants, std::vector<int> needs) {
        wants_ = std::move(wants);
        needs_ = std::move(needs);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a change of width moves the columns; the header's height, which
        // follows them, changes the view's height alone.
        if (event->type() == QEvent::Resize && !wants_.empty()) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width()) {
                apply();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The narrowest a column may be: its title whole, and no narrower than the
    // header lets a section be.
    int least(int column) const {
        const QHeaderView* header = grid_.horizontalHeader();
        const auto* wrapping = dynamic_cast<const WrappingHeader*>(header);
        return std::max(header->minimumSectionSize(), wrapping ? wrapping->leastSectionWidth(column)
                                                               : header->sectionSizeHint(column));
    }

    void apply() {
        std::vector<int> wants(wants_.size(), 0);
        std::vector<int> least(wants_.size(), 0);
        for (size_t c = 0; c < wants_.size(); ++c) {
            if (!grid_.isColumnHidden(static_cast<int>(c))) {
                wants[c] = wants_[c];
                least[c] = this->least(static_cast<int>(c));
            }
        }
        const std::vector<int> widths = fitColumns(wants, needs_, least, grid_.viewport()->width());
        for (size_t c = 0; c < widths.size(); ++c) {
            if (!grid_.isColumnHidden(static_cast<int>(c))) {
                grid_.setColumnWidth(static_cast<int>(c), widths[c]);
            }
        }
        // The titles' lines follow the new widths.
        if (auto* wrapping = dynamic_cast<WrappingHeader*>(grid_.horizontalHeader())) {
            wrapping->fitHeight();
        }
    }

    QTableView& grid_;
    std::vector<int> wants_;
    std::vector<int> needs_;
};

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
        room -= fontMetrics().height() + margins(this) / 2;
    }
    return room;
}

int WrappingHeader::leastSectionWidth(int logicalIndex) const {
    // What the section needs beside the text, and the longest word.
    const QString text = title(logicalIndex);
    const int beside = QHeaderView::sectionSizeFromContents(logicalIndex).width() -
                       widestLine(text, fontMetrics());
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

int contentWidth(QTableView& grid, int column) {
    const int textMargin =
        grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    grid.resizeColumnToContents(column);
    return grid.columnWidth(column) + 2 * textMargin;
}

void keepColumnsInView(QTableView& grid, std::vector<int> wants, std::vector<int> needs) {
    ColumnFitter* fitter = nullptr;
    for (QObject* child : grid.children()) {
        if (auto* f = dynamic_cast<ColumnFitter*>(child)) {
            fitter = f;
        }
    }
    if (!fitter) {
        fitter = new ColumnFitter(grid);
    }
    fitter->setWants(std::move(wants), std::move(needs));
}

}  // namespace widgets
