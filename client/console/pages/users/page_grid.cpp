/*
 * Sets up the table view of the list pages and turns its keys, double clicks and right clicks into
 * the page's signals and pop-up. currentRow and selectRow let a page keep its row across a model
 * reset. fitColumns sizes the columns to whatever the model holds, so it is called after the
 * records change, as listpage::show does.
 */
#include "page_grid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace {
constexpr int kNumberWidth = 32;
constexpr int kColumnPadding = 8;
// Even rows are tinted light yellow.
const QColor kEvenRow(0xFF, 0xFF, 0xE0);
}  // namespace

PageGrid::PageGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, kEvenRow);
    setPalette(p);
    setWordWrap(false);
    verticalHeader()->setMinimumWidth(kNumberWidth);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: one line of text plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // A double click on empty space gives an invalid index and is ignored.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit enterPressed();
        }
    });
}

void PageGrid::fitColumns() {
    if (!model()) {
        return;
    }
    for (int c = 0; c < model()->columnCount(); ++c) {
        resizeColumnToContents(c);
        // Each column gets 8 pixels beyond its fitted width.
        setColumnWidth(c, columnWidth(c) + kColumnPadding);
    }
}

void PageGrid::setPopup(QMenu* menu, std::function<bool()> offered) {
    popup_ = menu;
    offered_ = std::move(offered);
}

int PageGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void PageGrid::selectRow(int row) {
    if (!model() || model()->rowCount() == 0) {
        return;
    }
    // Out-of-range rows are pulled in: -1 (no current row) becomes 0, and 10 with 3 rows becomes
    // 2.
    row = std::clamp(row, 0, model()->rowCount() - 1);
    setCurrentIndex(model()->index(row, 0));
}

void PageGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // These keys go only to the page; returning here keeps the view's own handling from
            // seeing them.
            emit enterPressed();
            return;
        case Qt::Key_Insert:
            emit insertPressed();
            return;
        case Qt::Key_Delete:
            emit deletePressed();
            return;
        default:
            QTableView::keyPressEvent(event);
    }
}

void PageGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Only a click on a row counts, not one on a header.
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    // Positions outside the viewport, such as the headers, give an invalid index and no menu.
    const QModelIndex index = viewport()->rect().contains(at) ? indexAt(at) : QModelIndex();
    if (!index.isValid()) {
        return;
    }
    selectRow(index.row());
    // Without an offered callback, the menu is always shown.
    if (popup_ && (!offered_ || offered_())) {
        popup_->exec(event->globalPos());
    }
}
