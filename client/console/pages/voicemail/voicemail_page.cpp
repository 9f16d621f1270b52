/*
 * Builds the voice-mail page: a grid bound to the list model, a position bar with its label,
 * actions shared by the tool bar, the grid's context menu and the main-menu group, and two timers.
 * The list is fetched with a session request each time the page is shown, refreshed or told of a
 * failure or a listened message. Playback runs through the player, whose started, stopped, ended,
 * failed and listened signals drive the bar, the label and the chaining to the next row. The
 * position timer polls the player while it is not stopped, and the repeat timer fires once after a
 * message ends with repeat checked. Keys on the grid and mouse events on its viewport go through
 * the page's event filter before the grid sees them.
 */
#include "voicemail_page.h"

#include <QtMultimedia/qaudio.h>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "console_session.h"
#include "message_box.h"
#include "page_caption.h"
#include "qt_audio_output.h"
#include "server_errors.h"
#include "time/clock_timer.h"
#include "time/tdatetime.h"
#include "vcmail_requests.h"
#include "widgets/column_fitter.h"
#include "widgets/wrapping_header.h"
#include "wire/codes.h"

namespace {

// Interval of the timer that copies the player's position into the bar and the label.
constexpr int kPositionTickMs = 100;
// Wait between one message's end and the next row's start when messages are played in a row.
constexpr int kRepeatDelayMs = 500;

// The gain limits of "АРУ": item i is 5 x i dB. "+10Б" is the program's own spelling.
const char* const kGainItems[] = {"АРУ выкл.", "+5 дБ",  "+10Б",   "+15 дБ", "+20 дБ",
                                  "+25 дБ",    "+30 дБ", "+35 дБ", "+40 дБ"};
// Item 3, that is 5 x 3 = 15 dB, is the starting gain limit.
constexpr int kGainStartIndex = 3;

// A position in samples as the long time "H:mm:ss".
QString positionText(int64_t samples, int rate) {
    // Samples are turned into seconds and then into a fraction of a day, the value
    // tdt::longTimeText is given: 22050 samples at 11025 Hz are 2 s, or 2/86400 of a day. A zero
    // or negative rate gives 0 rather than dividing by zero.
    const double days = rate > 0 ? static_cast<double>(samples) / rate / 86400 : 0;
    return tdt::longTimeText(days);
}

}  // namespace

// The base QSlider handler is not called, so the slider never moves or pages on a press by itself;
// SeekPlayback, connected in the page's constructor, decides the new value.
void TMyTrackBar::mousePressEvent(QMouseEvent* event) {
    emit pressedAt(qRound(event->position().x()));
}

// output_ is declared before player_, so it already holds a live output when the player is given
// its pointer.
VoiceMailPage::VoiceMailPage(PageHost& host, QWidget* parent)
    : ConsolePage(host, parent),
      output_(std::make_unique<QtAudioOutput>()),
      player_(new VoiceMailPlayer(host.session(), output_.get(), this)) {
    // The mark icon is handed to the model; sizeColumns leaves room for an icon in the first
    // column.
    model_.setMarkIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    gridVcMailList = new QTableView;
    gridVcMailList->setObjectName(QStringLiteral("gridVcMailList"));
    gridVcMailList->setModel(&model_);
    widgets::useWrappingHeader(*gridVcMailList);  // titles wrap where the grid is narrowed
    gridVcMailList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridVcMailList->setSelectionMode(QAbstractItemView::SingleSelection);
    gridVcMailList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridVcMailList->setWordWrap(false);
    gridVcMailList->verticalHeader()->hide();
    gridVcMailList->verticalHeader()->setDefaultSectionSize(gridVcMailList->fontMetrics().height() +
                                                            6);
    gridVcMailList->horizontalHeader()->setHighlightSections(false);
    gridVcMailList->horizontalHeader()->setStretchLastSection(false);
    gridVcMailList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both the grid and its viewport are filtered: key presses arrive at the grid, mouse events at
    // the viewport, and eventFilter tells them apart.
    gridVcMailList->installEventFilter(this);
    gridVcMailList->viewport()->installEventFilter(this);

    auto* pnlPosition = new QWidget;
    pnlPosition->setObjectName(QStringLiteral("pnlPosition"));
    auto* positionRow = new QHBoxLayout(pnlPosition);
    positionRow->setContentsMargins(8, 4, 8, 4);
    positionBar_ = new TMyTrackBar(Qt::Horizontal);
    positionBar_->setObjectName(QStringLiteral("trbarPlayPos"));
    positionBar_->setTickPosition(QSlider::NoTicks);
    // The range stays empty and the bar disabled until the player's started signal gives the
    // length.
    positionBar_->setRange(0, 0);
    positionBar_->setEnabled(false);
    labelPlayPos = new QLabel(QStringLiteral("0:00:00"));
    labelPlayPos->setObjectName(QStringLiteral("labelPlayPos"));
    // The width fits "00:00:00" plus 4 pixels, so the row does not shift as the text grows past
    // the first hour.
    labelPlayPos->setMinimumWidth(labelPlayPos->fontMetrics().horizontalAdvance("00:00:00") + 4);
    labelPlayPos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionRow->addWidget(positionBar_, 1);
    positionRow->addWidget(labelPlayPos);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageCaption(QStringLiteral("Голосовая почта")));
    layout->addWidget(gridVcMailList, 1);
    layout->addWidget(pnlPosition);

    // Neither timer starts here: the position timer starts on the player's started signal, the
    // repeat timer on ended.
    timerPlayPos = new ClockTimer(
        kPositionTickMs, [this] { timerPlayPosTimer(); }, this);
    timerRepeat = new ClockTimer(
        kRepeatDelayMs, [this] { timerRepeatTimer(); }, this);

    // Actions come first, because the tool bar and both menus add the same action objects;
    // createActions also adds the marking actions to the grid made above.
    createActions();
    createToolBar();
    createMenus();

    connect(positionBar_, &TMyTrackBar::pressedAt, this, &VoiceMailPage::SeekPlayback);
    connect(gridVcMailList, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                // The context menu opens only when the list has at least one row.
                if (model_.rowCount() > 0) {
                    popupVcMail->exec(gridVcMailList->viewport()->mapToGlobal(pos));
                }
            });
    connect(player_, &VoiceMailPlayer::started, this, [this](qint64 length) {
        // The length in samples is capped at INT_MAX because a QSlider range is int.
        positionBar_->setRange(0, static_cast<int>(std::min<qint64>(length, INT_MAX)));
        positionBar_->setEnabled(true);
        // Marks this playback as one that may chain to the next row; the stop button clears it.
        repeatTag_ = true;
        timerPlayPos->start();
    });
    connect(player_, &VoiceMailPlayer::stopped, this, [this](bool reset) {
        timerPlayPos->stop();
        // With reset false the bar keeps its value and stays enabled; the label is reset either
        // way.
        if (reset) {
            positionBar_->setValue(0);
            positionBar_->setEnabled(false);
        }
        labelPlayPos->setText(QStringLiteral("0:00:00"));
    });
    connect(player_, &VoiceMailPlayer::ended, this, [this] {
        // Chains only when repeat is checked and no stop has cleared repeatTag_ since the start.
        if (toolbutRepeat->isChecked() && repeatTag_) {
            timerRepeat->start();
        }
    });
    connect(player_, &VoiceMailPlayer::failed, this, [this] {
        // The list is re-read without bringing the page up, and only while the page is on screen.
        if (this->host().isPanelVisible(TaskPage::VoiceMail)) {
            showList(false);
        }
    });
    // The list shows the message as listened to now, without bringing the page up when
    // the user has gone to another one meanwhile.
    connect(player_, &VoiceMailPlayer::listened, this, [this] { showList(false); });
}

VoiceMailPage::~VoiceMailPage() {
    // The player goes before the output it plays into, and without a word to the session,
    // which the main window may already have let go.
    delete player_;
}

void VoiceMailPage::createActions() {
    QStyle* s = style();
    // Builds an action with its tool tip connected to one of the page's slots. Pause is connected
    // straight to the player instead, and repeat has no slot: only the ended handler reads whether
    // it is checked.
    auto make = [this](const QIcon& icon, const QString& text, const QString& tip,
                       void (VoiceMailPage::*slot)()) {
        auto* a = new QAction(icon, text, this);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    toolbutPlayWv =
        make(s->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Прослушать"),
             QStringLiteral("Прослушать сообщение (Enter)"), &VoiceMailPage::toolbutPlayWvClick);
    toolbutPauseWv =
        new QAction(s->standardIcon(QStyle::SP_MediaPause), QStringLiteral("Пауза"), this);
    toolbutPauseWv->setToolTip(QStringLiteral("Пауза (Пробел)"));
    connect(toolbutPauseWv, &QAction::triggered, player_, &VoiceMailPlayer::PausePlayback);
    toolbutStopWv =
        make(s->standardIcon(QStyle::SP_MediaStop), QStringLiteral("Стоп"),
             QStringLiteral("Остановить прослушивание"), &VoiceMailPage::toolbutStopWvClick);
    toolbutRepeat = new QAction(s->standardIcon(QStyle::SP_MediaSkipForward),
                                QStringLiteral("Проигрывать подряд"), this);
    toolbutRepeat->setToolTip(QStringLiteral("Проигрывать сообщения подряд"));
    toolbutRepeat->setCheckable(true);
    toolbutDeleteWv =
        make(s->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"),
             QStringLiteral("Удалить голосовое сообщение"), &VoiceMailPage::toolbutDeleteWvClick);

    // The marking commands keep their keypad keys while the grid has the focus.
    selectAll_ = new QAction(QStringLiteral("Выделить все"), this);
    // These keypad shortcuts work only while the grid or a child of it has the focus, through the
    // context set below; gridKey also serves the same keys.
    selectAll_->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    connect(selectAll_, &QAction::triggered, &model_, &VcMailListModel::selectAll);
    deselectAll_ = new QAction(QStringLiteral("Убрать выделение"), this);
    deselectAll_->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    connect(deselectAll_, &QAction::triggered, &model_, &VcMailListModel::deselectAll);
    invertSelection_ = new QAction(QStringLiteral("Инвертировать выделение"), this);
    invertSelection_->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
    connect(invertSelection_, &QAction::triggered, &model_, &VcMailListModel::invertSelection);
    for (QAction* a : {selectAll_, deselectAll_, invertSelection_}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        gridVcMailList->addAction(a);
    }
}

// The gain combo and the volume panel are built even without a tool bar, so the slots and
// showVolume never see them null.
void VoiceMailPage::createToolBar() {
    cbARU = new QComboBox;
    cbARU->setObjectName(QStringLiteral("cbARU"));
    cbARU->setToolTip(QStringLiteral("Автоматическая регулировка усиления"));
    for (const char* item : kGainItems) {
        cbARU->addItem(QString::fromUtf8(item));
    }
    cbARU->setCurrentIndex(kGainStartIndex);
    cbARU->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The player is given the starting limit here because setCurrentIndex ran before the connect
    // below, so cbARUChange was not called for it.
    player_->setMaxGainDb(5.0 * kGainStartIndex);
    connect(cbARU, &QComboBox::currentIndexChanged, this, &VoiceMailPage::cbARUChange);

    pnlVolume = new QWidget;
    pnlVolume->setObjectName(QStringLiteral("pnlVolume"));
    pnlVolume->setToolTip(QStringLiteral("Громкость"));
    pnlVolume->setFixedWidth(230);
    auto* row = new QHBoxLayout(pnlVolume);
    row->setContentsMargins(8, 0, 4, 0);
    auto* imageVolume = new QLabel;
    imageVolume->setObjectName(QStringLiteral("imageVolume"));
    imageVolume->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    labVolume = new QLabel(QStringLiteral("100%"));
    labVolume->setObjectName(QStringLiteral("labVolume"));
    labVolume->setMinimumWidth(labVolume->fontMetrics().horizontalAdvance("100%") + 2);
    trbarVolume = new QSlider(Qt::Horizontal);
    trbarVolume->setObjectName(QStringLiteral("trbarVolume"));
    trbarVolume->setRange(0, 100);
    trbarVolume->setTickInterval(5);
    trbarVolume->setTickPosition(QSlider::TicksBelow);
    // Set before the connect, so no volume reaches the player yet; showVolume applies it later.
    trbarVolume->setValue(100);
    connect(trbarVolume, &QSlider::valueChanged, this, &VoiceMailPage::trbarVolumeChange);
    row->addWidget(imageVolume);
    row->addWidget(labVolume);
    row->addWidget(trbarVolume, 1);

    QToolBar* bar = host().viewToolBar(TViewKind::VoiceMail);
    // With no tool bar the widgets are given to the page as parent and hidden, so they are owned
    // and still work.
    if (!bar) {
        pnlVolume->setParent(this);
        cbARU->setParent(this);
        pnlVolume->hide();
        cbARU->hide();
        return;
    }
    bar->addAction(toolbutPlayWv);
    bar->addAction(toolbutPauseWv);
    bar->addAction(toolbutStopWv);
    bar->addSeparator();
    bar->addAction(toolbutRepeat);
    bar->addSeparator();
    bar->addAction(toolbutDeleteWv);
    bar->addSeparator();
    bar->addWidget(cbARU);
    bar->addWidget(pnlVolume);
}

void VoiceMailPage::createMenus() {
    // Two actions with one command, worded for the popup and for the main menu; each toggles the
    // mark of the current row.
    auto* selectCurrent = new QAction(QStringLiteral("Выделить текущую"), this);
    auto* selectCurrentMenu = new QAction(QStringLiteral("Выделить текущее сообщение"), this);
    for (QAction* a : {selectCurrent, selectCurrentMenu}) {
        connect(a, &QAction::triggered, this,
                [this] { model_.ToggleVcMailRowSelection(currentRow()); });
    }
    auto* update = new QAction(QStringLiteral("Обновить"), this);
    connect(update, &QAction::triggered, this, &VoiceMailPage::refreshClick);

    // The popup holds the same action objects as the tool bar, so a trigger anywhere runs one
    // slot.
    popupVcMail = new QMenu(this);
    popupVcMail->setObjectName(QStringLiteral("popupVcMail"));
    popupVcMail->addActions({toolbutPlayWv, toolbutPauseWv, toolbutStopWv});
    popupVcMail->addSeparator();
    popupVcMail->addAction(toolbutDeleteWv);
    popupVcMail->addSeparator();
    popupVcMail->addActions({selectAll_, deselectAll_, invertSelection_, selectCurrent});
    popupVcMail->addSeparator();
    popupVcMail->addAction(update);

    QMenu* menu = host().viewMenuGroup(TViewKind::VoiceMail);
    // With no main-menu group only the popup carries these commands.
    if (!menu) {
        return;
    }
    menu->addSeparator();
    menu->addActions({toolbutPlayWv, toolbutPauseWv, toolbutStopWv, toolbutRepeat});
    menu->addSeparator();
    menu->addAction(toolbutDeleteWv);
    menu->addSeparator();
    menu->addActions({selectAll_, deselectAll_, invertSelection_, selectCurrentMenu});
}

void VoiceMailPage::setAudioOutput(std::unique_ptr<AudioOutput> output) {
    // The player is pointed at the new output before the move below destroys the old one, so it
    // never holds a pointer to a destroyed output.
    player_->setOutput(output.get());
    output_ = std::move(output);
    showVolume();
}

void VoiceMailPage::showVolume() {
    // The volume is the stream's own: it can be set whenever there is a device to play on.
    const bool enabled = output_ && output_->available();
    trbarVolume->setEnabled(enabled);
    labVolume->setEnabled(enabled);
    // Re-applies the slider's value so the output in place gets the current volume and the label
    // its text.
    trbarVolumeChange(trbarVolume->value());
}

int VoiceMailPage::currentRow() const {
    const QModelIndex i = gridVcMailList->currentIndex();
    // -1 when the grid has no current index.
    return i.isValid() ? i.row() : -1;
}

void VoiceMailPage::setCurrentRow(int row) {
    // Keeps the current column; with no current index the -1 becomes column 0.
    const int column = std::max(gridVcMailList->currentIndex().column(), 0);
    gridVcMailList->setCurrentIndex(model_.index(row, column));
}

void VoiceMailPage::showPage() {
    showList(true);
}

void VoiceMailPage::showList(bool bringUp) {
    // The row is read before the list is replaced and clamped to the new count afterwards: row 4
    // with 3 rows left becomes row 2, and -1 becomes row 0. With an empty list no row is made
    // current.
    const int row = currentRow();
    if (!RequestVcMailList()) {
        return;  // the list stays as it was, and a hidden page hidden
    }
    showVolume();
    sizeColumns();
    if (model_.rowCount() > 0) {
        setCurrentRow(std::clamp(row, 0, model_.rowCount() - 1));
    }
    if (bringUp) {
        // The panel is shown only when it is hidden; the grid gets the focus either way.
        if (!host().isPanelVisible(TaskPage::VoiceMail)) {
            host().showPanel(TaskPage::VoiceMail);
        }
        gridVcMailList->setFocus();
    }
}

bool VoiceMailPage::RequestVcMailList() {
    ConsoleSession& s = host().session();
    const QByteArray reply = s.request(vcmail::listRequest());
    // A reply that fails this check ends the request here, leaving the model untouched.
    if (!s.replySucceeded(reply, rqSendVcMailList)) {
        return false;
    }
    auto list = vcmail::readList(reply);
    // A reply that passes the check but cannot be read is reported with the text for its code.
    if (!list) {
        s.myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                       static_cast<int>(MsgType::Error));
        return false;
    }
    model_.setList(std::move(*list));
    return true;
}

void VoiceMailPage::sizeColumns() {
    // The row numbers take as many digits as the count has, with room for the mark; the
    // other columns keep their usual widths unless their texts need more. The addressee
    // alone may be shortened: dates, lengths and numbers stay whole.
    const QFontMetrics fm = gridVcMailList->fontMetrics();
    // Digits of the row count, e.g. 12 rows give 2, so the first column is two '9' widths plus 24
    // pixels plus the mark's room.
    const int digits = static_cast<int>(QString::number(model_.rowCount()).size());
    // An invalid icon size, where the grid has none set, falls back to the style's small icon
    // size.
    const int markRoom = gridVcMailList->iconSize().isValid()
                             ? gridVcMailList->iconSize().width()
                             : style()->pixelMetric(QStyle::PM_SmallIconSize);
    // One usual width per column, the first for the row numbers; ColUser is passed as the column
    // keepColumnsInView may shorten.
    std::vector<int> usual{
        digits * fm.horizontalAdvance('9') + 24 + markRoom, 100, 110, 100, 150, 68};
    widgets::keepColumnsInView(*gridVcMailList, std::move(usual), {VcMailListModel::ColUser});
}

void VoiceMailPage::windowClosing() {
    // The repeat timer is stopped first, so a pending chain cannot start another message after the
    // stop.
    timerRepeat->stop();
    player_->StopPlayback(true);
}

void VoiceMailPage::refreshClick() {
    // Refreshes only when the session is ready for a request; otherwise the click does nothing.
    if (host().session().readyForRequest()) {
        showPage();
    }
}

// Double click, Enter and the play button start the current row's message.
void VoiceMailPage::playCurrent(bool restartWhenPaused) {
    // Playing always restarts from the start; Paused restarts only with restartWhenPaused, as
    // Enter and double click ask.
    if (!host().session().readyForRequest()) {
        return;
    }
    const VoiceMailPlayer::State state = player_->state();
    if (state == VoiceMailPlayer::State::Playing ||
        (restartWhenPaused && state == VoiceMailPlayer::State::Paused)) {
        player_->StopPlayback(true);
    }
    // Starts only once the player is stopped and no start is in flight, so a pending fetch is
    // never doubled.
    if (player_->state() == VoiceMailPlayer::State::Stopped && !player_->starting()) {
        startCurrent();
    }
}

void VoiceMailPage::startCurrent() {
    // No current row, or an empty list, leaves the player alone.
    const TVcMailListRec* r = model_.at(currentRow());
    if (!r) {
        return;
    }
    // The bar is reset and enabled before the start, so the old position does not show while the
    // message is fetched.
    positionBar_->setValue(0);
    positionBar_->setEnabled(true);
    player_->play(r->code);
}

void VoiceMailPage::toolbutPlayWvClick() {
    if (!host().session().readyForRequest() || !model_.at(currentRow())) {
        return;
    }
    // A paused message resumes where it stopped instead of starting over; anything else goes to
    // playCurrent without restarting a pause.
    if (player_->state() == VoiceMailPlayer::State::Paused) {
        player_->StartPlayback();
        return;
    }
    playCurrent(false);
}

void VoiceMailPage::toolbutStopWvClick() {
    // Clearing repeatTag_ and stopping the timer ends chaining both for an ended signal still to
    // come and for one already waiting.
    repeatTag_ = false;
    timerRepeat->stop();
    player_->StopPlayback(true);
    positionBar_->setEnabled(false);
}

void VoiceMailPage::toolbutDeleteWvClick() {
    // Deleting is refused while a message plays, is paused or is starting, and while the session
    // is busy.
    if (player_->state() != VoiceMailPlayer::State::Stopped || player_->starting() ||
        !host().session().readyForRequest()) {
        return;
    }
    DeleteSelectedVcMails();
}

bool VoiceMailPage::DeleteSelectedVcMails() {
    // Marked messages come first; with none the current row's message alone is deleted, and with
    // no current row nothing is asked or sent.
    std::vector<int32_t> codes = model_.SelectedVcMails();
    if (codes.empty()) {
        const TVcMailListRec* r = model_.at(currentRow());
        if (!r) {
            return false;
        }
        codes.push_back(r->code);
    }
    // Asked also for the current message alone: a Delete key pressed by mistake removes
    // nothing unasked.
    if (!ui::askYesNo(host().MsgBoxOwner(), QStringLiteral("Удаление"),
                      QStringLiteral("Удалить голосовое сообщение?"), false)) {
        return false;
    }
    ConsoleSession& s = host().session();
    const QByteArray reply = s.request(vcmail::deleteRequest(codes));
    if (!s.replySucceeded(reply, rqDeleteVcMail)) {
        return false;
    }
    // The new list drops the marks of the messages that have gone.
    showPage();
    return true;
}

void VoiceMailPage::timerPlayPosTimer() {
    if (player_->state() == VoiceMailPlayer::State::Stopped) {
        return;
    }
    // The position is clamped to 0 through the length before it is cast for the bar.
    const int64_t position = std::clamp<int64_t>(player_->position(), 0, player_->length());
    positionBar_->setValue(static_cast<int>(position));
    labelPlayPos->setText(positionText(position, player_->sampleRate()));
}

void VoiceMailPage::timerRepeatTimer() {
    // Stopped at once, so each end of a message fires it only once.
    timerRepeat->stop();
    const int row = currentRow();
    // On the last row, or with no current row, the chain ends here.
    if (row < 0 || row + 1 >= model_.rowCount()) {
        return;
    }
    // The row moves even when the session is busy; only the start waits for a ready session.
    setCurrentRow(row + 1);
    if (!host().session().readyForRequest()) {
        return;
    }
    if (player_->state() == VoiceMailPlayer::State::Stopped && !player_->starting()) {
        startCurrent();
    }
}

void VoiceMailPage::SeekPlayback(int x) {
    const int width = positionBar_->width();
    // Presses within 8 pixels of either end, and any press while stopped, are ignored.
    if (x <= 8 || x >= width - 8 || player_->state() == VoiceMailPlayer::State::Stopped) {
        return;
    }
    const int maximum = positionBar_->maximum();
    // Maps x from 9 to width - 9 onto 0 to maximum: with width 218 and x 109, (109 - 9) / 200 =
    // 0.5, half the length; the min guards the top end against rounding.
    const int target =
        std::min(maximum, static_cast<int>(std::lround(double(x - 9) / (width - 18) * maximum)));
    if (!host().session().readyForRequest()) {
        return;
    }
    // The bar is moved to the target at once rather than waiting for the next position tick.
    positionBar_->setValue(target);
    player_->seek(target);
}

void VoiceMailPage::trbarVolumeChange(int position) {
    labVolume->setText(QString::number(position) + QStringLiteral("%"));
    // The bar moves as the ear hears; the stream's volume is linear.
    player_->setVolume(QAudio::convertVolume(position / 100.0, QAudio::LogarithmicVolumeScale,
                                             QAudio::LinearVolumeScale));
}

void VoiceMailPage::cbARUChange(int index) {
    // Item i is a limit of 5 x i dB; item 0, 0 dB, is gain control off.
    player_->setMaxGainDb(5.0 * index);
}

bool VoiceMailPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are taken from the grid itself; every viewport event goes to gridMouse,
    // which returns false for the types it leaves to the grid.
    if (watched == gridVcMailList && event->type() == QEvent::KeyPress) {
        return gridKey(static_cast<QKeyEvent*>(event));
    }
    if (watched == gridVcMailList->viewport()) {
        return gridMouse(event);
    }
    return ConsolePage::eventFilter(watched, event);
}

bool VoiceMailPage::gridKey(QKeyEvent* event) {
    const int key = event->key();
    // Ctrl+A is matched before the switch, so it marks every message instead of the view's own
    // select-all.
    if (event->matches(QKeySequence::SelectAll)) {
        model_.selectAll();
        return true;
    }
    switch (key) {
        case Qt::Key_Delete:
            toolbutDeleteWvClick();
            return true;
        case Qt::Key_Insert: {
            const int row = currentRow();
            // Insert toggles the current row and moves down, except on the last row.
            model_.ToggleVcMailRowSelection(row);
            if (row >= 0 && row + 1 < model_.rowCount()) {
                setCurrentRow(row + 1);
            }
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter restarts even a paused message.
            playCurrent(true);
            return true;
        case Qt::Key_Space:
            // Space goes to the player's pause command and never reaches the grid.
            player_->PausePlayback();
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Asterisk:
            // The keypad's marking keys, also when their shortcuts are not active.
            if (!(event->modifiers() & Qt::KeypadModifier)) {
                return false;
            }
            (key == Qt::Key_Plus    ? selectAll_
             : key == Qt::Key_Minus ? deselectAll_
                                    : invertSelection_)
                ->trigger();
            return true;
        default:
            return false;
    }
}

bool VoiceMailPage::gridMouse(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex index = gridVcMailList->indexAt(e->position().toPoint());
            // The press's cell is recorded even off the rows, where both become -1.
            MouseCol = index.column();
            MouseRow = index.row();
            if (!index.isValid()) {
                return false;
            }
            const bool ctrl = e->modifiers() & Qt::ControlModifier;
            const bool shift = e->modifiers() & Qt::ShiftModifier;
            const bool rowCell = e->button() == Qt::LeftButton && index.column() == 0;
            // A plain left click on any column but the number goes to the grid, which only makes
            // the cell current.
            if (!ctrl && !shift && !rowCell) {
                return false;  // the grid makes the cell current
            }
            gridVcMailList->setFocus();
            setCurrentRow(index.row());
            if (shift) {
                // Shift toggles the rows from the anchor set at the last release to this row.
                model_.toggleRange(SelectAnchor, index.row());
            } else {
                model_.ToggleVcMailRowSelection(index.row());
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (currentRow() >= 0) {
                // Every release, handled here or by the grid, moves the anchor to the current row:
                // a plain click on row 4 and then a Shift click on row 1 toggle rows 1 through 4.
                SelectAnchor = currentRow();
            }
            return false;
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (gridVcMailList->indexAt(e->position().toPoint()).isValid()) {
                playCurrent(true);
            }
            // Double clicks are always taken from the grid; on a cell they restart the current
            // message.
            return true;
        }
        default:
            return false;
    }
}
