/*
 * Configures a list page's grid view and wires its input. prepare sets selection, editing and the
 * header geometry. fitColumns gathers each column's minimum width and free-text flag from the
 * model and hands them to widgets::keepColumnsInView. popupOnRecords and takeCommands connect the
 * right click, the double click and the Enter, Insert and Delete keys to the page. The model must
 * be set before fitColumns, which reads headerData through grid.model().
 */
#include "grid_setup.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "widgets/column_fit.h"
#include "widgets/column_fitter.h"
#include "widgets/wrapping_header.h"

namespace gridsetup {

namespace {

// Hands the grid's command keys to the page before the grid itself sees them.
class CommandKeys : public QObject {
public:
    CommandKeys(QTableView& grid, Commands commands)
        : QObject(&grid), commands_(std::move(commands)) {
        // The filter is parented to the grid, so Qt deletes it with the grid and it needs no other
        // owner.
        grid.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const std::function<void()>* command = nullptr;
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                command = &commands_.enter;
                break;
            case Qt::Key_Insert:
                command = &commands_.insert;
                break;
            case Qt::Key_Delete:
                command = &commands_.remove;
                break;
            default:
                return QObject::eventFilter(watched, event);
        }
        // A key whose command is empty is still consumed below, so Enter, Insert and Delete never
        // reach the grid's own key handling.
        if (*command) {
            (*command)();
        }
        return true;
    }

private:
    Commands commands_;
};

}  // namespace

void prepare(QTableView& grid, int rowHeight) {
    widgets::useWrappingHeader(grid);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setWordWrap(false);
    grid.setAlternatingRowColors(false);  // the models colour every second row
    QHeaderView* rows = grid.verticalHeader();
    // At least as high as a row number needs in the font, whatever the font's size.
    QStyleOptionHeader number;
    number.initFrom(rows);
    number.orientation = Qt::Vertical;
    number.text = QStringLiteral("0");
    // Takes the larger of the requested height and the style's height for a header section
    // labelled with one digit; for example, 20 requested and 24 needed gives 24.
    rowHeight = std::max(
        rowHeight,
        rows->style()->sizeFromContents(QStyle::CT_HeaderSection, &number, QSize(), rows).height());
    // Fixed mode with the minimum equal to the default keeps every row at exactly this height and
    // stops the user resizing it.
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

void fitColumns(QTableView& grid, int columns, int (*minWidth)(int column)) {
    std::vector<int> usual;
    std::vector<int> freeText;
    for (int c = 0; c < columns; ++c) {
        usual.push_back(minWidth(c));
        // Every column gets a minimum width, but only columns whose model answers true for
        // kFreeTextRole are listed as free text that may narrow further.
        if (grid.model()->headerData(c, Qt::Horizontal, widgets::kFreeTextRole).toBool()) {
            freeText.push_back(c);
        }
    }
    widgets::keepColumnsInView(grid, std::move(usual), std::move(freeText));
}

void popupOnRecords(QTableView& grid, QMenu* menu, std::function<bool()> hasRecords) {
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, menu,
                     [&grid, menu, hasRecords = std::move(hasRecords)](const QPoint& pos) {
                         const QModelIndex at = grid.indexAt(pos);
                         // A click outside any cell does nothing; on a cell the row becomes
                         // current even without records, so the blank row is selected and no menu
                         // opens.
                         if (!at.isValid()) {
                             return;
                         }
                         grid.setCurrentIndex(at);
                         if (hasRecords()) {
                             menu->popup(grid.viewport()->mapToGlobal(pos));
                         }
                     });
}

void takeCommands(QTableView& grid, Commands commands) {
    if (commands.enter) {
        QObject::connect(&grid, &QTableView::doubleClicked, &grid,
                         [enter = commands.enter](const QModelIndex& at) {
                             if (at.isValid()) {
                                 enter();
                             }
                         });
    }
    // The double-click handler above holds its own copy of enter, because commands is moved into
    // the filter here.
    new CommandKeys(grid, std::move(commands));
}

}  // namespace gridsetup
