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
    explicit ColumnFitter(QTableView& grid)
        : QObject(&grid), grid_(grid), viewport_(grid.viewport()) {
        grid.installEventFilter(this);
        viewport_->installEventFilter(this);
    }

    void setColumns(std::vector<int> usual, std::vector<int> freeText) {
        usual_ = std::move(usual);
        freeText_ = std::move(freeText);
        measured_.clear();
        fit();
    }

    const std::vector<int>& freeText() const { return freeText_; }

protected:
    // The grid is not asked anything here for other events: some come while it is
    // being destroyed, when it is a grid no more.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (usual_.empty()) {
            return QObject::eventFilter(watched, event);
        }
        // A grid fitted while hidden measured a view that is not the one shown.
        if (watched == &grid_ && event->type() == QEvent::Show) {
            measured_.clear();
            fit();
        }
        // Only a change of width moves the columns; the header's height, which
        // follows them, changes the view's height alone.
        if (watched == viewport_ && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width()) {
                fit();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The narrowest a column's title lets it be: its longest word, and no narrower
    // than the header lets a section be.
    int titleWidth(int column) const {
        const QHeaderView* header = grid_.horizontalHeader();
        const auto* wrapping = dynamic_cast<const WrappingHeader*>(header);
        return std::max(header->minimumSectionSize(), wrapping ? wrapping->leastSectionWidth(column)
                                                               : header->sectionSizeHint(column));
    }

    // The texts are measured once for the rows they belong to (a measure walks the
    // rows), and the columns fitted to the view's width as often as it changes.
    void fit() {
        if (!grid_.isVisible()) {
            return;  // done when it is shown
        }
        if (measured_.size() != usual_.size()) {
            measured_.assign(usual_.size(), ColumnTexts{});
            for (size_t c = 0; c < usual_.size(); ++c) {
                const int column = static_cast<int>(c);
                if (grid_.isColumnHidden(column)) {
                    continue;
                }
                measured_[c].usual = std::max(1, usual_[c]);
                measured_[c].data = dataWidth(grid_, column);
                measured_[c].title = titleWidth(column);
                measured_[c].freeText =
                    std::find(freeText_.begin(), freeText_.end(), column) != freeText_.end();
            }
        }
        const std::vector<int> widths = fitColumns(measured_, grid_.viewport()->width());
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
    QWidget* viewport_;
    std::vector<int> usual_;
    std::vector<int> freeText_;
    std::vector<ColumnTexts> measured_;  // empty until the texts are measured
};

ColumnFitter* fitterOf(const QTableView& grid) {
    for (QObject* child : grid.children()) {
        if (auto* f = dynamic_cast<ColumnFitter*>(child)) {
            return f;
        }
    }
    return nullptr;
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

int dataWidth(const QTableView& grid, int column) {
    // The view's own measure counts the cell's text margins once; the cell draws the
    // text inside them on both sides, which would shorten a text that fits to the pixel.
    const int textMargin =
        grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column) + 2 * textMargin;
}

int contentWidth(QTableView& grid, int column) {
    return std::max(dataWidth(grid, column), grid.horizontalHeader()->sectionSizeHint(column));
}

void keepColumnsInView(QTableView& grid, std::vector<int> usual, std::vector<int> freeText) {
    ColumnFitter* fitter = fitterOf(grid);
    if (!fitter) {
        fitter = new ColumnFitter(grid);
    }
    fitter->setColumns(std::move(usual), std::move(freeText));
}

std::vector<int> freeTextColumns(const QTableView& grid) {
    const ColumnFitter* fitter = fitterOf(grid);
    return fitter ? fitter->freeText() : std::vector<int>();
}

}  // namespace widgets
