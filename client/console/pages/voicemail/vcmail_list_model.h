#pragma once
// The voice-mail list as a grid model over the records of reply 128: a row number column
// (with the mark of a marked message), the addressee, when it was recorded, how long it
// is, the caller's number and whether it was listened to. The marked messages
// (SelectedVcMails) are kept by code, in marking order.

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <cstdint>
#include <vector>

#include "records/vcmail_rec.h"

class VcMailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColRow, ColUser, ColDate, ColLength, ColNumber, ColHeard, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    // A new list; marks of messages no longer in it are dropped.
    void setList(std::vector<TVcMailListRec> list);
    const std::vector<TVcMailListRec>& list() const { return VcMailList; }
    // The message of a row, or null outside the list.
    const TVcMailListRec* at(int row) const;

    // The picture drawn in the row number cell of a marked message.
    void setMarkIcon(const QIcon& icon) { markIcon_ = icon; }

    // Marking: the codes of the marked messages in marking order.
    const std::vector<int32_t>& SelectedVcMails() const { return selected_; }
    bool IsVcMailSelected(int32_t code) const;
    // Marks the row's message, or unmarks it when marked; rows outside the list are ignored.
    void ToggleVcMailRowSelection(int row);
    // Toggles every row from `from` to `to`, both included, in ascending order.
    void toggleRange(int from, int to);
    void selectAll();
    void deselectAll();
    void invertSelection();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The background of the data cells of every other row.
    static constexpr QRgb kStripe = qRgb(255, 255, 224);

private:
    void rowChanged(int row);

    std::vector<TVcMailListRec> VcMailList;
    std::vector<int32_t> selected_;
    QIcon markIcon_;
};
