#pragma once
// What the list pages do alike: show a reply's records in their grid, and find
// the record a command of theirs works on.

#include <optional>
#include <vector>

#include "console_session.h"
#include "page_grid.h"
#include "page_host.h"
#include "record_table_model.h"

namespace listpage {

// Shows `records` (none when the request failed) in the grid, keeping the
// current row where it can, and the page itself when it is hidden.
template <typename T>
void show(PageHost& host, TaskPage page, PageGrid& grid, RecordTableModel<T>& model,
          std::optional<std::vector<T>> records) {
    const int row = grid.currentRow();
    model.setRecords(records ? std::move(*records) : std::vector<T>());
    grid.fitColumns();
    grid.selectRow(row);
    if (!host.isPanelVisible(page)) {
        host.showPanel(page);
    }
    grid.setFocus();
}

// The record of the current row for a command that sends a request: nothing
// while a request is outstanding (the busy notice is shown) or without a row.
template <typename T>
std::optional<T> commandRecord(ConsoleSession& session, const PageGrid& grid,
                               const RecordTableModel<T>& model) {
    if (!session.readyForRequest()) {
        return std::nullopt;
    }
    const T* record = model.record(grid.currentRow());
    return record ? std::optional<T>(*record) : std::nullopt;
}

}  // namespace listpage
