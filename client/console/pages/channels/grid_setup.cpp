/*
 * Setup shared by the page's table views. prepare fixes selection, editing and header layout once,
 * before use. fitColumns measures the rows that are present, so it is meant to run after each
 * load. popupOnRecords wires a context menu that first makes the clicked row current.
 */
#include "grid_setup.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace gridsetup {

void prepare(QTableView& grid, int rowHeight) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setWordWrap(false);
    grid.setAlternatingRowColors(false);  // the models colour every second row
    QHeaderView* rows = grid.verticalHeader();
    // Rows keep the given height whatever their contents, so taller delegate size hints do not
    // change them.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight);
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setMinimumWidth(32);
    QHeaderView* columns = grid.horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
}

// Each column first shrinks or grows to its contents, then is raised to its minimum. For example,
// contents of 60 px with a minimum of 100 give 100, and contents of 130 px give 130.
void fitColumns(QTableView& grid, int columns, int (*minWidth)(int column)) {
    for (int c = 0; c < columns; ++c) {
        grid.resizeColumnToContents(c);
        if (grid.columnWidth(c) < minWidth(c)) {
            grid.setColumnWidth(c, minWidth(c));
        }
    }
}

void popupOnRecords(QTableView& grid, QMenu* menu, std::function<bool()> hasRecords) {
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so the connection ends when the menu is destroyed.
    QObject::connect(&grid, &QWidget::customContextMenuRequested, menu,
                     [&grid, menu, hasRecords = std::move(hasRecords)](const QPoint& pos) {
                         const QModelIndex at = grid.indexAt(pos);
                         // A click outside every cell shows no menu and leaves the current row
                         // alone.
                         if (!at.isValid()) {
                             return;
                         }
                         // The row under the pointer becomes current before the menu appears, so
                         // the menu's actions act on it. When hasRecords() is false, for example
                         // on a list's blank row, no menu pops up.
                         grid.setCurrentIndex(at);
                         if (hasRecords()) {
                             menu->popup(grid.viewport()->mapToGlobal(pos));
                         }
                     });
}

}  // namespace gridsetup
