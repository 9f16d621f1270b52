/*
 * Makes the pages' grids and pickers with their object names and shared settings. They are
 * returned without a parent, so the caller must place them in a layout or give them a parent.
 */
#include "page_widgets.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QTimeEdit>

#include "widgets/wrapping_header.h"

QTableView* makeGrid(const QString& name, QAbstractItemModel* model,
                     QAbstractItemView::SelectionBehavior selection) {
    auto* grid = new QTableView;
    grid->setObjectName(name);
    grid->setModel(model);
    widgets::useWrappingHeader(*grid);  // titles wrap where the grid is narrowed
    grid->setSelectionBehavior(selection);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Every row has the font's height plus 6 pixels, and the user cannot resize rows.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    // A right click emits customContextMenuRequested for the page to handle, instead of showing a
    // built-in menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

QDateEdit* makeDatePicker(const QString& name) {
    auto* e = new QDateEdit;
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    return e;
}

QTimeEdit* makeTimePicker(const QString& name, const QString& format) {
    auto* e = new QTimeEdit;
    e->setObjectName(name);
    e->setDisplayFormat(format);
    return e;
}
