#pragma once
// "Список каналов": the recorder's channels with their line states, names,
// linked programs, whether a program runs and whether the device is connected;
// switching a channel's program on and off and linking a program to it. The
// lower half holds the selected channel's schedules (PlanPanel).

#include "channel_table_model.h"
#include "page_host.h"

class PlanPanel;
class QAction;
class QMenu;
class QTableView;
class TSetPrgForm;

class ChannelListPage : public ConsolePage {
    Q_OBJECT
public:
    explicit ChannelListPage(PageHost& host, QWidget* parent = nullptr);

    // Opened or refreshed by the user: ShowChannelList, then the grid has the focus.
    void showPage() override;
    // Requests the list, fills the grid, and shows the page with the current
    // channel's schedules when it was hidden; true on success.
    bool ShowChannelList();
    // The service's channel list changed: shown again when the page is visible.
    void channelsChanged() override;

    // Request 5 into the grid; true on success.
    bool RequestChannelList();
    // Requests 2 and 4 for the channel at `index` of the list; true on success.
    bool StartChannelProgram(int index);
    bool StopChannelProgram(int index);
    // Chooses a program for the current row's channel and links it; true on success.
    bool LinkChannelToProgram();
    // Index in the list of the channel shown in data row `row` (0-based), or -1.
    int GridRowToChannel(int row) const { return model_.GridRowToChannel(row); }

    const std::vector<TChannelRec>& Channels() const { return model_.channels(); }
    ChannelTableModel& model() { return model_; }
    QTableView* gridChannels() const { return gridChannels_; }
    PlanPanel* planPanel() const { return plans_; }
    TSetPrgForm* setPrgForm() const { return setPrgForm_; }
    QMenu* popupChannelList() const { return popupChannelList_; }
    QAction* toolbutPlay() const { return toolbutPlay_; }
    QAction* toolbutStop() const { return toolbutStop_; }
    QAction* toolbutPrgLink() const { return toolbutPrgLink_; }
    QAction* toolbutShowInactiveDevice() const { return toolbutShowInactiveDevice_; }

private:
    void createCommands();
    // Request 2 (`on`) or 4 for the channel at `index`; the row follows on success.
    bool switchProgram(int index, bool on);
    void toolbutPlayClick();
    void toolbutStopClick();
    void toolbutShowInactiveDeviceClick();
    void gridChannelsClick();
    // The data row selected in the grid, or -1.
    int currentRow() const;
    const TChannelRec* currentChannel() const;
    void fitColumns();
    void selectRow(int row);

    ChannelTableModel model_;
    QTableView* gridChannels_;
    PlanPanel* plans_;
    TSetPrgForm* setPrgForm_;
    QMenu* popupChannelList_ = nullptr;
    QAction* toolbutPlay_ = nullptr;
    QAction* toolbutStop_ = nullptr;
    QAction* toolbutPrgLink_ = nullptr;
    QAction* toolbutShowInactiveDevice_ = nullptr;
    bool filling_ = false;  // the grid is being refilled: its row changes load no schedules
};
