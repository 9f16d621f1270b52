#pragma once
// What the list pages do alike: set up their grid, show a reply's records in
// it, and find the record a command works on.

#include <QTableView>
#include <algorithm>
#include <optional>
#include <vector>

#include "console_session.h"
#include "grid_setup.h"
#include "page_host.h"
#include "record_grid_model.h"

namespace listpage {

// Makes `grid` a list page's grid over `model`, with the page's pop-up (given
// while there are records) and commands.
template <typename Model>
void prepare(QTableView& grid, Model& model, QMenu* popup, gridsetup::Commands commands) {
    grid.setModel(&model);
    gridsetup::prepare(grid, grid.fontMetrics().height() + 6);
    gridsetup::popupOnRecords(grid, popup, [&model] { return !model.records().empty(); });
    gridsetup::takeCommands(grid, std::move(commands));
}

// Shows `records` in the grid, keeping the current row where it can, and the page
// itself when it is hidden. None (the request failed, and said why) changes nothing: the
// page keeps the records it showed, a hidden page stays hidden, and no empty list ever
// stands for what the service holds.
template <typename Model, typename T>
void show(PageHost& host, TaskPage page, QTableView& grid, Model& model,
          std::optional<std::vector<T>> records) {
    if (!records) {
        return;
    }
    const int row = grid.currentIndex().row();
    model.setRecords(std::move(*records));
    gridsetup::fitColumns(grid, Model::kColumnCount, &Model::columnWidth);
    grid.setCurrentIndex(model.index(std::clamp(row, 0, model.rowCount() - 1), 0));
    if (!host.isPanelVisible(page)) {
        host.showPanel(page);
    }
    grid.setFocus();
}

// The record of the current row for a command that sends a request: nothing
// while a request is outstanding (the busy notice is shown) or without a row.
template <typename T>
std::optional<T> commandRecord(ConsoleSession& session, const QTableView& grid,
                               const RecordGridModel<T>& model) {
    if (!session.readyForRequest()) {
        return std::nullopt;
    }
    const T* record = model.record(grid.currentIndex().row());
    return record ? std::optional<T>(*record) : std::nullopt;
}

}  // namespace listpage
