#pragma once
// The "Голосовая почта" page: the list of voice messages with marking and deleting, and
// the player with its position bar, gain limit and volume, on the page's tool bar and
// main-menu group.

#include <QPointer>
#include <QSlider>
#include <memory>

#include "audio_output.h"
#include "page_host.h"
#include "vcmail_list_model.h"
#include "voice_mail_player.h"

class ClockTimer;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;

// The playback position bar: a press anywhere on it is reported with its x, for seeking.
class TMyTrackBar : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;

signals:
    void pressedAt(int x);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class VoiceMailPage : public ConsolePage {
    Q_OBJECT
public:
    explicit VoiceMailPage(PageHost& host, QWidget* parent = nullptr);
    ~VoiceMailPage() override;

    // ShowVoiceMail: asks for the list and shows it, bringing the page up when hidden.
    void showPage() override;
    void windowClosing() override;

    // Puts another sound output in place of the sound card's.
    void setAudioOutput(std::unique_ptr<AudioOutput> output);

    VcMailListModel& model() { return model_; }
    VoiceMailPlayer& player() { return *player_; }
    QTableView* grid() const { return gridVcMailList; }
    TMyTrackBar* positionBar() const { return positionBar_; }
    QLabel* positionLabel() const { return labelPlayPos; }
    QMenu* popup() const { return popupVcMail; }
    // The grid's current row (0 for the first message), or -1.
    int currentRow() const;

    // Restarts playback at a press on the position bar at x.
    void SeekPlayback(int x);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createToolBar();
    void createMenus();
    void showList(bool bringUp);
    // False, leaving the list as it was, when the request failed (the failure is shown).
    bool RequestVcMailList();
    void sizeColumns();
    void showVolume();
    void setCurrentRow(int row);

    void playCurrent(bool restartWhenPaused);
    void startCurrent();
    void toolbutPlayWvClick();
    void toolbutStopWvClick();
    void toolbutDeleteWvClick();
    bool DeleteSelectedVcMails();
    void refreshClick();
    void timerPlayPosTimer();
    void timerRepeatTimer();
    void trbarVolumeChange(int position);
    void cbARUChange(int index);

    bool gridKey(QKeyEvent* event);
    bool gridMouse(QEvent* event);

    VcMailListModel model_;
    std::unique_ptr<AudioOutput> output_;
    VoiceMailPlayer* player_;
    int SelectAnchor = 0;  // row of the last mouse release: where a Shift range starts
    int MouseCol = -1;
    int MouseRow = -1;
    bool repeatTag_ = false;  // the playback was started here and may chain to the next

    QTableView* gridVcMailList;
    TMyTrackBar* positionBar_;
    QLabel* labelPlayPos;
    QMenu* popupVcMail;
    QComboBox* cbARU = nullptr;
    QWidget* pnlVolume = nullptr;
    QLabel* labVolume = nullptr;
    QSlider* trbarVolume = nullptr;
    ClockTimer* timerPlayPos;
    ClockTimer* timerRepeat;

    QAction* toolbutPlayWv = nullptr;
    QAction* toolbutPauseWv = nullptr;
    QAction* toolbutStopWv = nullptr;
    QAction* toolbutRepeat = nullptr;
    QAction* toolbutDeleteWv = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* deselectAll_ = nullptr;
    QAction* invertSelection_ = nullptr;
};
