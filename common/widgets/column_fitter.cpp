#include "widgets/column_fitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTableView>
#include <algorithm>
#include <utility>

#include "widgets/column_fit.h"
#include "widgets/shortened_cells.h"
#include "widgets/wrapping_header.h"

namespace widgets {

namespace {

class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView& grid)
        : QObject(&grid),
          grid_(grid),
          viewport_(grid.viewport()),
          headerViewport_(grid.horizontalHeader()->viewport()) {
        grid.installEventFilter(this);
        viewport_->installEventFilter(this);
        headerViewport_->installEventFilter(this);
        QHeaderView* header = grid.horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, &ColumnFitter::sectionResized);
    }

    void setColumns(std::vector<int> usual, std::vector<int> freeText) {
        // A column keeps the width the user gave it whatever columns come after it.
        chosen_.resize(usual.size(), 0);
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
        // A grid fitted while hidden measured a view that is not the one shown, and rows
        // that came while it was hidden are not measured yet.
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
        // What a column's border does while the mouse holds it (a drag, a double click) is
        // the user's; once he lets go, the other columns are fitted round his widths (after
        // the header is done with the release).
        if (watched == headerViewport_) {
            if (event->type() == QEvent::MouseButtonPress ||
                event->type() == QEvent::MouseButtonDblClick) {
                byHand_ = true;
            } else if (event->type() == QEvent::MouseButtonRelease) {
                byHand_ = false;
                if (std::exchange(sizedByHand_, false)) {
                    QMetaObject::invokeMethod(
                        this, [this] { fit(); }, Qt::QueuedConnection);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A width the user gave a column is kept; the last column, which fills what the others
    // leave, follows them and is never the user's.
    void sectionResized(int column, int /*oldWidth*/, int newWidth) {
        const QHeaderView* header = grid_.horizontalHeader();
        const bool filling =
            header->stretchLastSection() && header->visualIndex(column) == lastShownColumn(*header);
        if (byHand_ && !fitting_ && !filling && column < static_cast<int>(chosen_.size())) {
            chosen_[static_cast<size_t>(column)] = newWidth;
            sizedByHand_ = true;
        }
    }

    static int lastShownColumn(const QHeaderView& header) {
        for (int visual = header.count() - 1; visual >= 0; --visual) {
            if (!header.isSectionHidden(header.logicalIndex(visual))) {
                return visual;
            }
        }
        return -1;
    }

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
        std::vector<ColumnTexts> columns = measured_;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].usual > 0) {
                columns[c].chosen = chosen_[c];
            }
        }
        const std::vector<int> widths = fitColumns(columns, grid_.viewport()->width());
        fitting_ = true;
        for (size_t c = 0; c < widths.size(); ++c) {
            if (!grid_.isColumnHidden(static_cast<int>(c))) {
                grid_.setColumnWidth(static_cast<int>(c), widths[c]);
            }
        }
        fitting_ = false;
        // The titles' lines follow the new widths.
        if (auto* wrapping = dynamic_cast<WrappingHeader*>(grid_.horizontalHeader())) {
            wrapping->fitHeight();
        }
    }

    QTableView& grid_;
    QWidget* viewport_;
    QWidget* headerViewport_;
    std::vector<int> usual_;
    std::vector<int> freeText_;
    std::vector<ColumnTexts> measured_;  // empty until the texts are measured
    std::vector<int> chosen_;            // the widths the user gave by hand (0: none)
    bool byHand_ = false;                // the mouse holds a column's border
    bool sizedByHand_ = false;           // and has moved it
    bool fitting_ = false;               // the widths set are the fitting's own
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

int dataWidth(const QTableView& grid, int column) {
    // The view's own measure: what the cells' delegate asks for (the text and its margins)
    // and the grid's line. A column that wide shows each text whole, to the pixel.
    return static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column);
}

int contentWidth(QTableView& grid, int column) {
    return std::max(dataWidth(grid, column), grid.horizontalHeader()->sectionSizeHint(column));
}

void keepColumnsInView(QTableView& grid, std::vector<int> usual, std::vector<int> freeText) {
    ColumnFitter* fitter = fitterOf(grid);
    if (!fitter) {
        fitter = new ColumnFitter(grid);
        showShortenedCellsWhole(grid);
    }
    fitter->setColumns(std::move(usual), std::move(freeText));
}

std::vector<int> freeTextColumns(const QTableView& grid) {
    const ColumnFitter* fitter = fitterOf(grid);
    return fitter ? fitter->freeText() : std::vector<int>();
}

}  // namespace widgets
