#pragma once
// TformMain: the audio editor's main window. It shows the one sound of the
// SoundEditor in the waveform view, runs its commands from the menus, the tool
// bar, the keys and the mouse, plays and records through the transport, and
// hands a sound saved under a new name back to the console that started it.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "audio_devices.h"
#include "command_line.h"
#include "console_link.h"
#include "editor_ui.h"
#include "settings/ini_settings.h"
#include "sound_editor.h"
#include "summary_cache.h"
#include "transport.h"
#include "wave_renderer.h"
#include "wave_view.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QSlider;
class QToolButton;

namespace sonalet::ui {

class PositionDisplay;
class TformAbout;
class TformBadFormat;
class TformNormalize;
class TformProperties;
class TformSelectChunk;
class TformVolLevel;
class WaveformWidget;

class TformMain : public QMainWindow, public EditorUi {
    Q_OBJECT
public:
    struct Options {
        // The settings file; nothing is read or written without one.
        IniSettings* settings = nullptr;
        link::CommandLine commandLine;
        // Qt Multimedia's devices when null.
        audio::AudioDevices* devices = nullptr;
        // Where the change journal keeps its bytes: the temporary folder when empty.
        QString journalFolder;
        // Starts a further editor window; the program itself, detached, when empty.
        std::function<bool(const QStringList& parameters, QString* error)> startInstance;
        // The file dialogs; the real ones when empty.
        std::function<QString()> chooseOpen;
        std::function<QString()> chooseSave;
    };

    explicit TformMain(Options options);
    ~TformMain() override;

    // Places the window and loads the command line's file: the last steps of
    // the start.
    void start(const QRect& screen);

    SoundEditor& editor() { return editor_; }
    view::WaveView& waveView() { return view_; }
    audio::Transport& transport() { return *transport_; }
    WaveformWidget* waveform() const { return waveform_; }
    // The caption as UpdateCaption makes it.
    QString caption() const;
    link::HandBack lastHandBack() const { return lastHandBack_; }

    TformNormalize* formNormalize() const { return formNormalize_; }
    TformVolLevel* formVolLevel() const { return formVolLevel_; }
    TformSelectChunk* formSelectChunk() const { return formSelectChunk_; }
    TformProperties* formProperties() const { return formProperties_; }
    TformAbout* formAbout() const { return formAbout_; }
    TformBadFormat* formBadFormat() const { return formBadFormat_; }

    // EditorUi
    void showMessage(const QString& text, MsgKind kind) override;
    Answer askSaveChanges() override;
    bool askOpenUnknownFormat() override;
    bool askConvertFormat(bool& dontShowAgain) override;
    QString chooseOpenFileName() override;
    QString chooseSaveFileName() override;
    bool putOnClipboard(const QByteArray& payload) override;
    std::optional<QByteArray> clipboardPayload() override;
    bool askLevel(LevelChoice& choice) override;
    bool askNormalize(NormalizeChoice& choice) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    QWidget* createBottomPanel();
    QAction* addAction(QMenu* menu, const char* name, const QString& text,
                       const std::function<void()>& run, const QKeySequence& key = {},
                       const QString& icon = {});
    // Runs a command, then brings the view and every control up to date.
    void command(const std::function<void()>& run);
    void refresh();
    void updateCaption();
    void updateCommands();
    void updateTransportControls();
    void showPositions();
    void syncScrollBar();
    void updatePasteEnabled();
    bool formKeyDown(QKeyEvent* event);
    void handBack(const QString& fileName);

    // Menu handlers that are more than one call.
    void mnuSelectChunkClick();
    void mnuPropertiesClick();
    void mnuNewEditorClick();
    void unitClick(bool samples);
    void aEffectsShow();

    Options options_;
    link::ConsoleLink consoleLink_;
    link::HandBack lastHandBack_ = link::HandBack::NoConsole;
    SoundEditor editor_;
    view::WaveView view_;
    view::SummaryCache cache_;
    view::WaveRenderer renderer_;
    std::unique_ptr<audio::AudioDevices> ownDevices_;
    std::unique_ptr<audio::Transport> transport_;
    std::vector<SampleChange> pending_;  // changes of the running command
    int64_t scrollUnit_ = 1;

    WaveformWidget* waveform_ = nullptr;
    QScrollBar* sbarHor_ = nullptr;
    PositionDisplay* labelPOS_ = nullptr;
    QLabel* stSelBegin_ = nullptr;
    QLabel* stSelEnd_ = nullptr;
    QLabel* stSelLen_ = nullptr;
    QLabel* stViewBegin_ = nullptr;
    QLabel* stViewEnd_ = nullptr;
    QLabel* stViewLen_ = nullptr;
    QLabel* statusZoom_ = nullptr;
    QLabel* statusFormat_ = nullptr;
    QToolButton* btnPlay_ = nullptr;
    QToolButton* btnPause_ = nullptr;
    QToolButton* btnStop_ = nullptr;
    QToolButton* btnRecord_ = nullptr;
    QToolButton* btnLoop_ = nullptr;
    QSlider* trbarVolume_ = nullptr;
    QMenu* pmenuWave_ = nullptr;
    QMenu* pmenuHoriz_ = nullptr;
    QMenu* aEffects_ = nullptr;

    QAction* mnuNew = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuSaveSelection = nullptr;
    QAction* mnuProperties = nullptr;
    QAction* mnuNewEditor = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUnDo = nullptr;
    QAction* mnuReDo = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuInsert = nullptr;
    QAction* mnuDeleteChunk = nullptr;
    QAction* mnuClear = nullptr;
    QAction* mnuGotoBegin = nullptr;
    QAction* mnuGotoEnd = nullptr;
    QAction* mnuPageDown = nullptr;
    QAction* mnuPageUp = nullptr;
    QAction* pmnuTime = nullptr;
    QAction* pmnuSamples = nullptr;
    QAction* pmnuScaleDec = nullptr;
    QAction* pmnuScaleInc = nullptr;
    QAction* pmnuScaleMax = nullptr;
    QAction* mnuPlay = nullptr;
    QAction* mnuPause = nullptr;
    QAction* mnuStop = nullptr;
    QAction* mnuRecord = nullptr;
    QAction* mnuLooped = nullptr;
    QAction* mnu8bits = nullptr;
    QAction* mnu16bits = nullptr;
    QAction* mnuConvertTo = nullptr;
    QAction* pmnuCut = nullptr;
    QAction* pmnuCopy = nullptr;
    QAction* pmnuInsert = nullptr;
    QAction* pmnuDelete = nullptr;

    TformNormalize* formNormalize_ = nullptr;
    TformVolLevel* formVolLevel_ = nullptr;
    TformSelectChunk* formSelectChunk_ = nullptr;
    TformProperties* formProperties_ = nullptr;
    TformAbout* formAbout_ = nullptr;
    TformBadFormat* formBadFormat_ = nullptr;
};

}  // namespace sonalet::ui
