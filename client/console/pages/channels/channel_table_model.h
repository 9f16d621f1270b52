#pragma once
// The channel grid's model: the channels of the last list reply, in the
// service's order, with the channels of disconnected devices left out unless
// they are to be shown. Columns: line state (a number, drawn as a picture),
// device's channel name, user's channel name, program, whether a program runs,
// device connected. The row number is the vertical header's.

#include <vector>

#include "grid_model.h"
#include "records/channel_rec.h"

class ChannelTableModel : public GridModel {
    Q_OBJECT
public:
    enum Column {
        colLineState,
        colHardName,
        colUserName,
        colProgram,
        colRunning,
        colDevice,
        kColumnCount
    };

    explicit ChannelTableModel(QObject* parent = nullptr) : GridModel(kColumnCount, parent) {}

    // Replaces the channels. The rows keep their selection when their number
    // stays the same.
    void setChannels(std::vector<TChannelRec> channels);
    const std::vector<TChannelRec>& channels() const { return channels_; }
    void setShowInactive(bool show);
    bool showInactive() const { return showInactive_; }
    // A program was switched on or off for the channel at `index` of channels().
    void setSecretaryActive(int index, bool active);

    // Index in channels() of the channel shown in data row `row` (0-based), or -1.
    int GridRowToChannel(int row) const;
    // Channels shown. With none the grid keeps one empty row.
    int shownCount() const { return static_cast<int>(shown_.size()); }

    // Width of each column in pixels, at least.
    static int columnWidth(int column);

protected:
    int recordRows() const override { return shownCount(); }
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    bool freeText(int column) const override {
        return column == colUserName || column == colProgram;
    }

private:
    std::vector<int> shownIndices() const;

    std::vector<TChannelRec> channels_;
    std::vector<int> shown_;  // indices into channels_ of the rows
    bool showInactive_ = false;
};
