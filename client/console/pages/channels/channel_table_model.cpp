/*
 * Holds the last channel list and a mapping from grid rows to channel indices, and leaves out
 * channels whose device is disconnected unless showInactive_ is set. Both setChannels and
 * setShowInactive rebuild that mapping through shownIndices. When the shown count stays the same
 * and is not zero, setChannels sends change signals only, so the view keeps its current row. cell
 * reaches channels_ through GridRowToChannel, so it expects a row below shownCount().
 */
#include "channel_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "grid_colors.h"

namespace {

// Tool-tip text for the line-state column. Codes 0 to 3 get a sentence, and any other value gets
// an empty string.
QString lineStateText(int32_t state) {
    switch (state) {
        case 0:
            return QStringLiteral("Канал не подключен к телефонной линии");
        case 1:
            return QStringLiteral("Трубка положена");
        case 2:
            return QStringLiteral("Трубка поднята");
        case 3:
            return QStringLiteral("Состояние линии не определено");
        default:
            return {};
    }
}

}  // namespace

// The indices stay in channels_ order. For example, connected, disconnected, connected gives {0,
// 2} while disconnected devices are hidden, and {0, 1, 2} while they are shown.
std::vector<int> ChannelTableModel::shownIndices() const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        if (showInactive_ || channels_[i].deviceactive) {
            out.push_back(i);
        }
    }
    return out;
}

void ChannelTableModel::setChannels(std::vector<TChannelRec> channels) {
    channels_ = std::move(channels);
    std::vector<int> shown = shownIndices();
    // With the same non-zero row count, the rows are updated in place and the row numbers are
    // refreshed. A change in count, or an empty list, takes a full reset, which loses the
    // selection.
    if (shown.size() == shown_.size() && !shown.empty()) {
        shown_ = std::move(shown);
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        return;
    }
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
}

void ChannelTableModel::setShowInactive(bool show) {
    // An unchanged setting returns early, so the selection is not lost to a needless reset.
    if (show == showInactive_) {
        return;
    }
    beginResetModel();
    showInactive_ = show;
    shown_ = shownIndices();
    endResetModel();
}

// `i` indexes channels_, not a grid row, and an out-of-range index is ignored. Only the rows
// showing that channel are signalled. A hidden channel changes without any signal.
void ChannelTableModel::setSecretaryActive(int i, bool active) {
    if (i < 0 || i >= static_cast<int>(channels_.size())) {
        return;
    }
    channels_[i].secretaryactive = active;
    for (int row = 0; row < shownCount(); ++row) {
        if (shown_[row] == i) {
            emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
        }
    }
}

int ChannelTableModel::GridRowToChannel(int row) const {
    // Gives -1 for negative rows and for rows past the shown ones, including the blank row kept
    // for an empty list.
    return row >= 0 && row < shownCount() ? shown_[row] : -1;
}

QVariant ChannelTableModel::cell(int row, int column, int role) const {
    // A row without a channel would index channels_ at -1, so callers must stay below
    // shownCount().
    const TChannelRec& c = channels_[static_cast<size_t>(GridRowToChannel(row))];
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case colLineState:
                    // The raw number is returned, and the line-state column's delegate draws it as
                    // a picture.
                    return c.LineState;
                case colHardName:
                    return c.channelhardname;
                case colUserName:
                    return c.channelusername;
                case colProgram:
                    return c.PrgName;
                case colRunning:
                    return c.secretaryactive ? QStringLiteral("Да") : QStringLiteral("Нет");
                case colDevice:
                    return c.deviceactive ? QStringLiteral("Подключено")
                                          : QStringLiteral("Отключено");
                default:
                    return {};
            }
        case Qt::ToolTipRole:
            return column == colLineState ? lineStateText(c.LineState) : QVariant();
        // A running channel is bold whatever its device state; only its colour depends on the
        // device.
        case Qt::FontRole:
            if (c.secretaryactive) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            // A disconnected device's channel is grey even while its program runs.
            if (!c.deviceactive) {
                return QBrush(gridcolors::kGreyText);
            }
            return c.secretaryactive ? QBrush(Qt::blue) : QVariant();
        default:
            return {};
    }
}

QString ChannelTableModel::title(int column) const {
    switch (column) {
        case colLineState:
            return QStringLiteral("Статус");
        // The long titles take two lines, so that the grid fits the window.
        case colHardName:
            return QStringLiteral("Имя канала\nв устройстве");
        case colUserName:
            return QStringLiteral("Имя канала\nпользователя");
        case colProgram:
            return QStringLiteral("Программа");
        case colRunning:
            return QStringLiteral("Автосекретарь\nработает");
        case colDevice:
            return QStringLiteral("Устройство");
        default:
            return {};
    }
}

// The array is indexed by Column. Out-of-range columns get 0, which imposes no minimum, so
// fitColumns leaves them at their content width.
int ChannelTableModel::columnWidth(int column) {
    // Wider contents widen their column; with the long titles on two lines the
    // grid fits the window at its first size.
    static const int widths[kColumnCount] = {40, 100, 100, 90, 100, 70};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}
