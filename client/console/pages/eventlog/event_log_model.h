#pragma once
// The grid of the event log: a table model over the rows of the last reply,
// read from the reply's bytes only for the cells the view shows.

#include <QAbstractTableModel>

#include "event_rows.h"

namespace eventlog {

enum Column { colID, colDateTime, colType, colCode, colMessage, colChannel, colCommand, kColumns };

// The title and the least width of a grid column.
QString columnTitle(int column);
int columnWidth(int column);

// "Код сообщения": for a program event (type 5) its kind's name, empty for a
// kind without one; otherwise the code in decimal.
QString codeText(int32_t msgType, int32_t msgCode);

}  // namespace eventlog

class EventLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(EventRows rows);
    const EventRows& rows() const { return rows_; }

    // Without rows the grid still has one empty row.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of a cell of row i.
    QString cellText(int row, int column) const;

private:
    EventRows rows_;
};
