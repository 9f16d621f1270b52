/*
 * Implements the grid's model over one block, read from the diagram each time a view asks.
 * setBlock resets the whole model, valuesChanged repaints only the parameter rows, and data maps
 * each row to the block's picture, its caption, or a parameter's title and value.
 */
#include "flowchart/ui/prop_grid_model.h"

#include "flowchart/param_editing.h"
#include "flowchart/ui/block_pictures.h"
#include "widgets/plain_tool_tip.h"

namespace flowchart::ui {

void PropGridModel::setBlock(int block) {
    beginResetModel();
    // An index that is not a valid block gives the empty grid rather than rows over a missing
    // block.
    block_ = d_.validBlock(block) ? block : -1;
    endResetModel();
}

void PropGridModel::valuesChanged() {
    if (rowCount() > kFirstParamRow) {
        emit dataChanged(index(kFirstParamRow, 0), index(rowCount() - 1, 1));
    }
}

int PropGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // With no block the grid keeps two rows (header and command), which data leaves blank; a block
    // with 3 parameters gives 3 + kFirstParamRow = 6 rows.
    return hasBlock() ? d_.CmdArray[block_].ParamCount + kFirstParamRow : 2;
}

int PropGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PropGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !hasBlock()) {
        return {};
    }
    const TCommand& c = d_.CmdArray[block_];
    const int row = index.row();
    const bool title = index.column() == 0;
    if (role == Qt::DisplayRole) {
        // The command row has no text in its value cell; it shows only the picture returned for
        // the decoration role.
        if (row == kCommandRow) {
            return title ? QStringLiteral("Команда") : QVariant();
        }
        if (row == kActionRow) {
            return title ? QStringLiteral("Действие") : c.Caption;
        }
        if (const int p = paramOf(row); p >= 0) {
            return title ? c.Params[p].Name : cellText(c, p);
        }
    }
    if (role == Qt::DecorationRole && row == kCommandRow && !title) {
        // A fork shows its type's large picture rather than its small diamond.
        return c.isFork() ? commandPicture32(c.Opcode) : blockPicture(c.Picture);
    }
    if (role == Qt::ToolTipRole && !title && paramOf(row) >= 0) {
        // The tool tip carries the whole value, which the delegate may have shortened in the cell.
        return widgets::plainToolTip(c.Params[paramOf(row)].Value);
    }
    return {};
}

}  // namespace flowchart::ui
