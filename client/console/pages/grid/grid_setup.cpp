#include "grid_setup.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace gridsetup {

namespace {

// Hands the grid's command keys to the page before the grid itself sees them.
class CommandKeys : public QObject {
public:
    CommandKeys(QTableView& grid, Commands commands)
        : QObject(&grid), commands_(std::move(commands)) {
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
        if (*command) {
            (*command)();
        }
        return true;
    }

private:
    Commands commands_;
};

// Keeps a grid's columns inside its view: each column as wide as it wants while
// they all fit; when they do not, the columns wider than their titles give up
// room, each in proportion to what it has beyond its title, so that every title
// stays whole and the last column is not pushed out of sight.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView& grid) : QObject(&grid), grid_(grid) {
        grid.viewport()->installEventFilter(this);
    }

    void setWants(std::vector<int> wants) {
        wants_ = std::move(wants);
        apply();
    }

    void apply() {
        const QHeaderView* header = grid_.horizontalHeader();
        std::vector<int> widths = wants_;
        std::vector<int> spare(widths.size(), 0);
        int total = 0;
        int totalSpare = 0;
        for (size_t c = 0; c < widths.size(); ++c) {
            total += widths[c];
            spare[c] = std::max(0, widths[c] - header->sectionSizeHint(static_cast<int>(c)));
            totalSpare += spare[c];
        }
        const int excess = total - grid_.viewport()->width();
        if (excess > 0 && totalSpare > 0) {
            const int cut = std::min(excess, totalSpare);
            int given = 0;
            for (size_t c = 0; c < widths.size(); ++c) {
                // The last column with room gives what rounding left over.
                const int share =
                    static_cast<int>(static_cast<qint64>(cut) * spare[c] / totalSpare);
                widths[c] -= share;
                given += share;
            }
            for (size_t c = widths.size(); c-- > 0 && given < cut;) {
                const int more = std::min(cut - given, widths[c] - (wants_[c] - spare[c]));
                widths[c] -= more;
                given += more;
            }
        }
        for (size_t c = 0; c < widths.size(); ++c) {
            grid_.setColumnWidth(static_cast<int>(c), widths[c]);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && !wants_.empty()) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView& grid_;
    std::vector<int> wants_;
};

}  // namespace

void prepare(QTableView& grid, int rowHeight) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setWordWrap(false);
    grid.setAlternatingRowColors(false);  // the models colour every second row
    QHeaderView* rows = grid.verticalHeader();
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
    std::vector<int> wants;
    for (int c = 0; c < columns; ++c) {
        grid.resizeColumnToContents(c);
        wants.push_back(std::max(grid.columnWidth(c), minWidth(c)));
    }
    ColumnFitter* fitter = nullptr;
    for (QObject* child : grid.children()) {
        if (auto* f = dynamic_cast<ColumnFitter*>(child)) {
            fitter = f;
        }
    }
    if (!fitter) {
        fitter = new ColumnFitter(grid);
    }
    fitter->setWants(std::move(wants));
}

void popupOnRecords(QTableView& grid, QMenu* menu, std::function<bool()> hasRecords) {
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, menu,
                     [&grid, menu, hasRecords = std::move(hasRecords)](const QPoint& pos) {
                         const QModelIndex at = grid.indexAt(pos);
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
    new CommandKeys(grid, std::move(commands));
}

}  // namespace gridsetup
