/*
 * This page shows the channel table above the schedule panel of the current channel, and starts,
 * stops or links a program on that channel. Its commands are QActions reached from the host's tool
 * bar, the host's view menu and a pop-up menu, so each command runs one handler. A refresh asks
 * the session for the channel list, stores it as the host's Channels and refills the model. During
 * the refill, filling_ keeps row changes from reaching the schedule panel, and the selection keeps
 * its row number, clamped to the shown rows. GridRowToChannel turns a grid row into an index in
 * Channels, or a negative value for none. Every request first checks the session's
 * readyForRequest.
 */
#include "channel_list_page.h"

#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "channel_pictures.h"
#include "channel_requests.h"
#include "console_session.h"
#include "grid_delegates.h"
#include "grid_setup.h"
#include "message_kind.h"
#include "page_caption.h"
#include "plan_panel.h"
#include "program_lists.h"
#include "set_prg_form.h"

namespace {

constexpr int kRowHeight = 32;
constexpr int kCaptionHeight = 20;
constexpr int kCaptionLeft = 30;

// Also the label of the check action.
const QString kShowInactive = QStringLiteral("Показывать отключенные устройства");
// The hints of the check button; each \r breaks the line.
const QString kHintShown =
    QStringLiteral("Не показывать отключенные устройства\r(сейчас отображаются)");
const QString kHintHidden =
    QStringLiteral("Показывать отключенные устройства\r(сейчас не отображаются)");

// Takes the hint by value, so the constants keep their \r.
QString onScreen(QString hint) {
    return hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

ChannelListPage::ChannelListPage(PageHost& host, QWidget* parent) : ConsolePage(host, parent) {
    gridChannels_ = new QTableView;
    gridChannels_->setObjectName(QStringLiteral("gridChannels"));
    gridChannels_->setModel(&model_);
    gridsetup::prepare(*gridChannels_, kRowHeight);
    // The line-state column is drawn as a picture, not as text.
    gridChannels_->setItemDelegateForColumn(
        ChannelTableModel::colLineState,
        new PictureDelegate(PictureDelegate::Kind::LineState, gridChannels_));
    fitColumns();

    // The panel reads the current channel through this call each time it needs it, so it never
    // holds a copy of a row.
    plans_ = new PlanPanel(host, [this] { return currentChannel(); });
    // One chooser, owned by the page, serves every link command.
    setPrgForm_ = new TSetPrgForm(this);

    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(new PageCaption(QStringLiteral("Планирование выполнения программ"),
                                           kCaptionHeight, kCaptionLeft));
    lowerLayout->addWidget(plans_, 1);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splitterChannel"));
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: white; }"));
    splitter->addWidget(gridChannels_);
    splitter->addWidget(lower);
    // The two halves share the page equally.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({1000, 1000});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new PageCaption(QStringLiteral("Каналы устройств Velmor"), kCaptionHeight, kCaptionLeft));
    layout->addWidget(splitter, 1);

    // Must come before the call below, which reads the check action that is made here.
    createCommands();

    // Refilling the model moves the current row several times; the filling code chooses the row
    // itself, so those moves must not reload the schedules.
    connect(gridChannels_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!filling_) {
            gridChannelsClick();
        }
    });
    connect(gridChannels_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.isValid()) {
            LinkChannelToProgram();
        }
    });
    // The pop-up menu is offered only while the list has channels.
    gridsetup::popupOnRecords(*gridChannels_, popupChannelList_,
                              [this] { return !Channels().empty(); });
    // The check button starts up, with its hint saying so.
    toolbutShowInactiveDeviceClick();
}

void ChannelListPage::createCommands() {
    QStyle* s = style();
    toolbutPlay_ = new QAction(s->standardIcon(QStyle::SP_MediaPlay),
                               QStringLiteral("Запустить программу на канале"), this);
    toolbutPlay_->setObjectName(QStringLiteral("toolbutPlay"));
    toolbutStop_ = new QAction(s->standardIcon(QStyle::SP_MediaStop),
                               QStringLiteral("Остановить выполнение программы"), this);
    toolbutStop_->setObjectName(QStringLiteral("toolbutStop"));
    toolbutPrgLink_ =
        new QAction(pictures::linkIcon(), QStringLiteral("Связать канал с программой"), this);
    toolbutPrgLink_->setObjectName(QStringLiteral("toolbutPrgLink"));
    // One check action serves the tool bar, the main menu and the pop-up menu.
    toolbutShowInactiveDevice_ = new QAction(pictures::showInactiveIcon(), kShowInactive, this);
    toolbutShowInactiveDevice_->setObjectName(QStringLiteral("toolbutShowInactiveDevice"));
    toolbutShowInactiveDevice_->setCheckable(true);

    connect(toolbutPlay_, &QAction::triggered, this, &ChannelListPage::toolbutPlayClick);
    connect(toolbutStop_, &QAction::triggered, this, &ChannelListPage::toolbutStopClick);
    connect(toolbutPrgLink_, &QAction::triggered, this, [this] { LinkChannelToProgram(); });
    connect(toolbutShowInactiveDevice_, &QAction::triggered, this,
            &ChannelListPage::toolbutShowInactiveDeviceClick);

    // With an empty bar, update is null and insertActions appends, so play, stop and link come
    // first.
    if (QToolBar* bar = host().viewToolBar(TViewKind::ChannelList)) {
        // Play, stop and link come before the bar's "Обновить", the check button after it.
        QAction* update = bar->actions().value(0);
        bar->insertActions(update, {toolbutPlay_, toolbutStop_, toolbutPrgLink_});
        bar->addAction(toolbutShowInactiveDevice_);
        for (QAction* a :
             {toolbutPlay_, toolbutStop_, toolbutPrgLink_, toolbutShowInactiveDevice_}) {
            // The tool button gets its action's object name, so it can be found by the same name.
            if (QWidget* w = bar->widgetForAction(a)) {
                w->setObjectName(a->objectName());
            }
        }
    }

    // The view menu's first action, used by the pop-up's refresh. Without a menu, the refresh
    // falls back to showPage.
    QAction* update = nullptr;
    if (QMenu* menu = host().viewMenuGroup(TViewKind::ChannelList)) {
        update = menu->actions().value(0);
        menu->addSeparator();
        // These menu items trigger the shared actions rather than copying their handlers.
        menu->addAction(QStringLiteral("Связать канал с программой..."), toolbutPrgLink_,
                        &QAction::trigger);
        menu->addAction(QStringLiteral("Запустить программу"), toolbutPlay_, &QAction::trigger);
        menu->addAction(QStringLiteral("Остановить выполнение программы"), toolbutStop_,
                        &QAction::trigger);
        menu->addSeparator();
        // The check action itself is added here and in the pop-up, so all three places show one
        // checked state.
        menu->addAction(toolbutShowInactiveDevice_);
    }

    popupChannelList_ = new QMenu(this);
    popupChannelList_->setObjectName(QStringLiteral("popupChannelList"));
    popupChannelList_->addAction(QStringLiteral("Запустить программу"), toolbutPlay_,
                                 &QAction::trigger);
    popupChannelList_->addAction(QStringLiteral("Остановить выполнение программы"), toolbutStop_,
                                 &QAction::trigger);
    popupChannelList_->addAction(QStringLiteral("Связать с программой"), toolbutPrgLink_,
                                 &QAction::trigger);
    popupChannelList_->addSeparator();
    QAction* refresh = popupChannelList_->addAction(QStringLiteral("Обновить список"));
    if (update) {
        connect(refresh, &QAction::triggered, update, &QAction::trigger);
    } else {
        connect(refresh, &QAction::triggered, this, [this] { showPage(); });
    }
    popupChannelList_->addAction(toolbutShowInactiveDevice_);
}

void ChannelListPage::fitColumns() {
    gridsetup::fitColumns(*gridChannels_, ChannelTableModel::kColumnCount,
                          &ChannelTableModel::columnWidth);
}

// -1 when the grid has no current cell.
int ChannelListPage::currentRow() const {
    const QModelIndex current = gridChannels_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Points into the host's Channels, which is valid only until the next refresh replaces that
// vector.
const TChannelRec* ChannelListPage::currentChannel() const {
    const int i = GridRowToChannel(currentRow());
    return i < 0 ? nullptr : &Channels()[static_cast<size_t>(i)];
}

// Clamps the old row to the shown rows and keeps the current column, or 0 if there is none. For
// example, with 3 rows shown, -1 becomes 0 and 5 becomes 2.
void ChannelListPage::selectRow(int row) {
    if (model_.shownCount() == 0) {
        gridChannels_->setCurrentIndex(QModelIndex());
        return;
    }
    const int last = model_.shownCount() - 1;
    const int r = std::clamp(row, 0, std::max(0, last));
    const int column = std::max(0, gridChannels_->currentIndex().column());
    gridChannels_->setCurrentIndex(model_.index(r, column));
}

// The row is read before the model is refilled and restored by number, so a removed channel above
// it shifts the selection to another channel.
bool ChannelListPage::RequestChannelList() {
    std::optional<std::vector<TChannelRec>> list = ::RequestChannelList(host().session());
    // The window's Channels, which the other pages read, follows the grid's.
    host().Channels() = list ? *list : std::vector<TChannelRec>();
    // A failed request leaves no channel to act on, as the list it replaced is gone.
    const int row = currentRow();
    filling_ = true;
    model_.setChannels(list ? std::move(*list) : std::vector<TChannelRec>());
    selectRow(row);
    filling_ = false;
    return list.has_value();
}

// Focus moves to the grid only when the list was shown.
void ChannelListPage::showPage() {
    if (ShowChannelList()) {
        gridChannels_->setFocus();
    }
}

// Returns false, without changing the page, when the session is busy or the request fails. The
// schedules are loaded here only when the panel was hidden; when it was already visible, they are
// left as they were.
bool ChannelListPage::ShowChannelList() {
    if (!host().session().readyForRequest()) {
        return false;
    }
    if (!RequestChannelList()) {
        return false;
    }
    fitColumns();
    if (!host().isPanelVisible(TaskPage::ChannelList)) {
        host().showPanel(TaskPage::ChannelList);
        const TChannelRec* channel = currentChannel();
        plans_->ShowChannelPlan(channel ? channel->channelhardname : QString());
    }
    return true;
}

// Uses ShowChannelList, not showPage, so the focus is not moved to the grid.
void ChannelListPage::channelsChanged() {
    // Shown again where the user is: the focus stays in the schedules if it is there.
    if (host().isPanelVisible(TaskPage::ChannelList)) {
        ShowChannelList();
    }
}

bool ChannelListPage::StartChannelProgram(int index) {
    return switchProgram(index, true);
}

bool ChannelListPage::StopChannelProgram(int index) {
    return switchProgram(index, false);
}

// The caller gives a valid index into Channels. The row's running state changes only after the
// service accepted the request.
bool ChannelListPage::switchProgram(int index, bool on) {
    ConsoleSession& session = host().session();
    if (!session.readyForRequest()) {
        return false;
    }
    const TChannelRec& channel = Channels()[static_cast<size_t>(index)];
    if (!(on ? ::StartChannelProgram(session, channel) : ::StopChannelProgram(session, channel))) {
        return false;
    }
    model_.setSecretaryActive(index, on);
    fitColumns();  // a running channel's row is bold
    return true;
}

// The program list is requested before the selected channel is checked, and an empty list stops
// with a warning.
bool ChannelListPage::LinkChannelToProgram() {
    ConsoleSession& session = host().session();
    if (!session.readyForRequest()) {
        return false;
    }
    const std::optional<std::vector<TPrgRec>> programs = RequestProgramList(session);
    if (!programs) {
        return false;
    }
    if (programs->empty()) {
        session.myMessageBox(QStringLiteral("Не создано ни одной программы!"),
                             static_cast<int>(MsgType::Warning));
        return false;
    }
    const int index = GridRowToChannel(currentRow());
    if (index < 0) {
        return false;
    }
    // The dialog may outlive a refresh of the list: keep the channel itself.
    const TChannelRec channel = Channels()[static_cast<size_t>(index)];
    // Stays -1 unless the chooser is accepted.
    int32_t code = -1;
    if (!setPrgForm_->Execute(*programs, channel.PrgName, code)) {
        return false;
    }
    if (!SetChannelProgram(session, channel, code)) {
        return false;
    }
    // The list is requested again, so the row shows its new program.
    showPage();
    return true;
}

// Does nothing when no channel is selected.
void ChannelListPage::toolbutPlayClick() {
    if (const int index = GridRowToChannel(currentRow()); index >= 0) {
        StartChannelProgram(index);
    }
}

void ChannelListPage::toolbutStopClick() {
    if (const int index = GridRowToChannel(currentRow()); index >= 0) {
        StopChannelProgram(index);
    }
}

// Also called once from the constructor, while the action is unchecked, which gives it the "not
// shown" hint. The model is refilled with the row kept by number, and the list is requested again
// only when the page is visible.
void ChannelListPage::toolbutShowInactiveDeviceClick() {
    const bool shown = toolbutShowInactiveDevice_->isChecked();
    toolbutShowInactiveDevice_->setToolTip(onScreen(shown ? kHintShown : kHintHidden));
    const int row = currentRow();
    filling_ = true;
    model_.setShowInactive(shown);
    selectRow(row);
    filling_ = false;
    if (host().isPanelVisible(TaskPage::ChannelList)) {
        showPage();
    }
}

// With no channel, the panel gets an empty name.
void ChannelListPage::gridChannelsClick() {
    const TChannelRec* channel = currentChannel();
    plans_->ShowChannelPlan(channel ? channel->channelhardname : QString());
}
