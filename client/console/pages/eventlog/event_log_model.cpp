/*
 * Serves the event log grid from an EventRows set, reading each cell from the rows only when the
 * view asks for it through cellText. setRows swaps the whole set inside a model reset, and
 * rowCount keeps one placeholder row when the set is empty. data sends the display role to
 * cellText, and gives alignment and background their own rules. The free functions supply column
 * titles, least widths and the code text. headerData uses widgets::kFreeTextRole to tell the view
 * which columns may be shortened.
 */
#include "event_log_model.h"

#include "flowchart/block_catalogue.h"
#include "grid_look.h"
#include "message_types.h"
#include "time/tdatetime.h"
#include "widgets/column_fit.h"

namespace eventlog {

QString columnTitle(int column) {
    switch (column) {
        case colID:
            return QStringLiteral("ID");
        case colDateTime:
            return QStringLiteral("Дата и время");
        case colType:
            return QStringLiteral("Тип сообщения");
        case colCode:
            return QStringLiteral("Код сообщения");
        case colMessage:
            return QStringLiteral("Сообщение");
        case colChannel:
            return QStringLiteral("Канал");
        case colCommand:
            return QStringLiteral("Команда алгоритма");
        default:
            return {};
    }
}

int columnWidth(int column) {
    // Indexed in the order of the Column enum; a column outside it gets 0.
    static const int widths[kColumns] = {60, 105, 130, 135, 350, 100, 130};
    return column >= 0 && column < kColumns ? widths[column] : 0;
}

QString codeText(int32_t msgType, int32_t msgCode) {
    // The range check comes before the cast to uint8_t, because code 300 would otherwise wrap to
    // 44 and show another kind's name; out of range, the code is shown empty.
    if (msgType == msgtypes::mtEvent) {
        return msgCode >= 0 && msgCode <= 255
                   ? flowchart::EventTypeName(static_cast<uint8_t>(msgCode))
                   : QString();
    }
    return QString::number(msgCode);
}

}  // namespace eventlog

using namespace eventlog;

void EventLogModel::setRows(EventRows rows) {
    // The reset makes attached views drop their indexes and selection, then ask again for the row
    // count and every cell.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int EventLogModel::rowCount(const QModelIndex& parent) const {
    // Never below one, so an empty reply still shows a row, and cellText's bounds check leaves
    // that row's cells empty.
    return parent.isValid() ? 0 : std::max(rows_.size(), 1);
}

int EventLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString EventLogModel::cellText(int row, int column) const {
    if (row < 0 || row >= rows_.size()) {
        return {};
    }
    switch (column) {
        case colID:
            return QString::number(rows_.code(row));
        case colDateTime:
            return tdt::dateTimeText(rows_.dateTime(row));
        case colType:
            return msgtypes::gridName(rows_.msgType(row));
        case colCode:
            return codeText(rows_.msgType(row), rows_.msgCode(row));
        case colMessage:
            return rows_.msg(row);
        case colChannel:
            return rows_.channel(row);
        case colCommand:
            return QString::number(rows_.msgWithCmd(row));
        default:
            return {};
    }
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return cellText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return index.column() == colID ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return gridlook::background(index.row(), index.column());
        default:
            return {};
    }
}

QVariant EventLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return columnTitle(section);
    }
    // The message and the channel's name (36 characters) may be shortened.
    if (orientation == Qt::Horizontal && role == widgets::kFreeTextRole) {
        return section == colMessage || section == colChannel;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
