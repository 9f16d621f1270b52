/*
 * Makes the detail columns of Qt's own file dialog follow their contents; a dialog without that
 * view is left unchanged.
 */
#include "widgets/file_dialog_columns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace widgets {

void showFileColumnsWhole(QFileDialog& dialog) {
    // Qt's dialog names its detail view so.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details) {
        return;
    }
    QHeaderView* header = details->header();
    // Starts at 1, so column 0 keeps the width the user gives it.
    for (int column = 1; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

}  // namespace widgets
