// The channel grid's model: which channel each row shows with disconnected
// devices hidden or shown, and how a row looks for a running channel, a
// disconnected device and an empty list.

#include "channel_table_model.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QFont>
#include <QSignalSpy>

#include "grid_colors.h"

namespace {

// Builds a channel with fixed device and program names, a user name of "Линия " followed by the
// hard name, and by default not running with line state 1.
TChannelRec channel(const QString& hard, bool deviceActive, bool running = false, int line = 1) {
    TChannelRec c;
    c.devicename = QStringLiteral("Velmor Sim");
    c.channelhardname = hard;
    c.channelusername = QStringLiteral("Линия ") + hard;
    c.PrgName = QStringLiteral("Приветствие");
    c.deviceactive = deviceActive;
    c.secretaryactive = running;
    c.LineState = line;
    return c;
}

TEST(ChannelTableModel, RowsSkipDisconnectedDevicesUnlessShown) {
    ChannelTableModel m;
    m.setChannels({channel("CH1", true), channel("CH2", false), channel("CH3", true)});
    struct Case {
        bool showInactive;
        std::vector<int> rows;  // GridRowToChannel of rows 0.. and one past the end
    };
    // With CH2's device disconnected, rows 0 and 1 show channels 0 and 2; with disconnected
    // devices shown, rows 0 to 2 show all three channels. In both cases the row just past the end
    // maps to -1.
    for (const Case& c : {Case{false, {0, 2, -1}}, Case{true, {0, 1, 2, -1}}}) {
        m.setShowInactive(c.showInactive);
        // Here the row count equals the shown count because the list is not empty.
        EXPECT_EQ(m.rowCount(), static_cast<int>(c.rows.size()) - 1);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(m.GridRowToChannel(static_cast<int>(r)), c.rows[r])
                << "show " << c.showInactive << " row " << r;
        }
        EXPECT_EQ(m.GridRowToChannel(-1), -1);
    }
    m.setShowInactive(false);
    // Data row 1 shows the third channel, while the vertical header numbers that row 2, counting
    // from one.
    EXPECT_EQ(m.data(m.index(1, ChannelTableModel::colHardName)).toString(), "CH3");
    EXPECT_EQ(m.headerData(1, Qt::Vertical).toInt(), 2);
}

TEST(ChannelTableModel, RunningChannelsAreBoldBlueAndDisconnectedOnesGrey) {
    ChannelTableModel m;
    m.setShowInactive(true);
    m.setChannels({channel("CH1", true, true, 2), channel("CH2", false, true, 5),
                   channel("CH3", true, false, 0)});
    const auto cell = [&](int row, int col, int role = Qt::DisplayRole) {
        return m.data(m.index(row, col), role);
    };
    EXPECT_EQ(cell(0, ChannelTableModel::colLineState).toInt(), 2);
    // An undefined line state such as 5 still reads back as its number; only the tool tip and the
    // picture ignore it.
    EXPECT_EQ(cell(1, ChannelTableModel::colLineState).toInt(), 5);
    EXPECT_EQ(cell(0, ChannelTableModel::colRunning).toString(), QStringLiteral("Да"));
    EXPECT_EQ(cell(2, ChannelTableModel::colRunning).toString(), QStringLiteral("Нет"));
    EXPECT_EQ(cell(0, ChannelTableModel::colDevice).toString(), QStringLiteral("Подключено"));
    EXPECT_EQ(cell(1, ChannelTableModel::colDevice).toString(), QStringLiteral("Отключено"));

    EXPECT_TRUE(cell(0, ChannelTableModel::colProgram, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(0, ChannelTableModel::colProgram, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::blue));
    // Grey wins over blue for a disconnected device.
    EXPECT_TRUE(cell(1, ChannelTableModel::colProgram, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(1, ChannelTableModel::colProgram, Qt::ForegroundRole).value<QBrush>().color(),
              gridcolors::kGreyText);
    EXPECT_FALSE(cell(2, ChannelTableModel::colProgram, Qt::FontRole).isValid());
    EXPECT_FALSE(cell(2, ChannelTableModel::colProgram, Qt::ForegroundRole).isValid());

    // Every second row is pale yellow.
    EXPECT_FALSE(cell(0, ChannelTableModel::colHardName, Qt::BackgroundRole).isValid());
    EXPECT_EQ(cell(1, ChannelTableModel::colHardName, Qt::BackgroundRole).value<QBrush>().color(),
              gridcolors::kAlternateRow);

    // Switching the program off changes the row at once.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Channel 0 is also row 0 here, because every channel is shown.
    m.setSecretaryActive(0, false);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(cell(0, ChannelTableModel::colRunning).toString(), QStringLiteral("Нет"));
    EXPECT_FALSE(cell(0, ChannelTableModel::colProgram, Qt::FontRole).isValid());
}

// The only channel is disconnected and hidden, so no channel is shown. The model still reports one
// row, and that row's cells and header number are empty.
TEST(ChannelTableModel, AnEmptyListKeepsOneBlankRow) {
    ChannelTableModel m;
    m.setChannels({channel("CH1", false)});
    EXPECT_EQ(m.shownCount(), 0);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.GridRowToChannel(0), -1);
    for (int c = 0; c < ChannelTableModel::kColumnCount; ++c) {
        EXPECT_FALSE(m.data(m.index(0, c)).isValid()) << c;
    }
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), QString());
}

}  // namespace
