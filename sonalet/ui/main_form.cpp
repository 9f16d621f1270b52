/*
 * The editor's main window: menus, toolbar, waveform view, scroll bar, bottom panel of transport
 * buttons and position fields, and the EditorUi callbacks (messages, file dialogs, clipboard,
 * dialogs). Every user action runs through command(), which performs the action and then calls
 * refresh(). The document's change listener feeds each sample change straight into cache_ and
 * renderer_ and queues it in pending_. refresh() hands the queued changes to view_ first, then
 * updates the caption, the enabled commands, the transport controls, the position texts and the
 * scroll bar. An application-wide event filter lets formKeyDown take navigation and clipboard keys
 * before any of the window's widgets see them.
 */
#include "main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "about_form.h"
#include "bad_format_form.h"
#include "clip_payload.h"
#include "editor_settings.h"
#include "glyphs.h"
#include "message_box.h"
#include "messages.h"
#include "normalize_form.h"
#include "position_display.h"
#include "properties_form.h"
#include "select_chunk.h"
#include "select_chunk_form.h"
#include "side_by_side.h"
#include "vol_level_form.h"
#include "waveform_widget.h"
#include "widgets/on_screen.h"

namespace sonalet::ui {

using audio::AudioState;
using audio::LoopMode;

namespace {

// Prefix of the error shown by mnuNewEditorClick; the process error text is appended to it.
const QString kInstanceFailed = QStringLiteral("Ошибка запуска экземпляра Редактора!\r");

// Makes a sunken, right-aligned label for one position value. Its width fits the widest time text
// plus 8 px of content margins, both frame edges and 4 px more, with a floor of 96 px. For
// example, a text advance of 84 with a frame width of 1 gives 84 + 8 + 2 + 4 = 98.
QLabel* field(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setContentsMargins(4, 1, 4, 1);
    // Room for the longest position the field shows, inside its frame.
    const int text = l->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000"));
    l->setMinimumWidth(std::max(96, text + 8 + 2 * l->frameWidth() + 4));
    return l;
}

// NoFocus means clicking the button does not take keyboard focus from whichever widget held it.
QToolButton* transportButton(const char* name, const QString& hint, const QString& glyphName) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(glyph(glyphName));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// consoleLink_ reads options_ and view_ reads editor_, so each must be constructed after the
// member it reads.
TformMain::TformMain(Options options)
    : options_(std::move(options)),
      consoleLink_(options_.commandLine),
      editor_(*this, options_.journalFolder),
      view_(editor_.document()) {
    setObjectName(QStringLiteral("formMain"));
    setMinimumSize(640, 520);
    resize(800, 600);
    // With no devices passed in, the window creates and owns its own. In either case
    // options_.devices points at the devices the transport will use.
    if (options_.devices == nullptr) {
        ownDevices_ = audio::makeQtAudioDevices();
        options_.devices = ownDevices_.get();
    }
    // The transport is created only here, after the device pointer is settled, because it is built
    // on *options_.devices.
    transport_ = std::make_unique<audio::Transport>(editor_, *this, *options_.devices);
    transport_->onStateChanged = [this] { refresh(); };
    transport_->onPlayPosition = [this](int64_t cursor) {
        view_.followPlayback(cursor);
        refresh();
    };
    // Because pending_ is emptied here, the next refresh does not pass the recorded blocks to
    // view_.afterEdit; view_.recordingGrew positions the view instead.
    transport_->onRecorded = [this](int64_t cursor, bool firstBlock) {
        pending_.clear();  // the recording moves the view itself
        view_.recordingGrew(cursor, firstBlock);
        refresh();
    };
    // Every change of the samples reaches the summary and the drawing at once,
    // and the view after the command.
    editor_.document().setChangeListener([this](const SampleChange& c) {
        // The cache and the renderer see each change as it happens. pending_ collects all the
        // changes of one command so the view receives them together in the next refresh.
        cache_.apply(c, editor_.document());
        renderer_.samplesChanged(c, editor_.document().blockAlign());
        pending_.push_back(c);
    });
    // After a save under a new name, handBack sends that name to the console.
    editor_.setSavedAsHandler([this](const QString& name) { handBack(name); });

    waveform_ = new WaveformWidget(editor_.document(), view_, cache_, renderer_);
    sbarHor_ = new QScrollBar(Qt::Horizontal);
    sbarHor_->setObjectName(QStringLiteral("sbarHor"));
    sbarHor_->setFocusPolicy(Qt::NoFocus);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the waveform all the spare height. The scroll bar and the bottom panel keep
    // their preferred heights.
    layout->addWidget(waveform_, 1);
    layout->addWidget(sbarHor_);
    layout->addWidget(createBottomPanel());
    setCentralWidget(central);
    {
        // Only the waveform gets the black window colour; the central widget keeps its own
        // palette.
        QPalette pal = central->palette();
        pal.setColor(QPalette::Window, Qt::black);
        waveform_->setPalette(pal);
    }

    statusZoom_ = new QLabel;
    statusZoom_->setObjectName(QStringLiteral("StatusZoom"));
    statusFormat_ = new QLabel;
    statusFormat_->setObjectName(QStringLiteral("StatusFormat"));
    statusFormat_->setMinimumWidth(200);
    statusBar()->setObjectName(QStringLiteral("Status"));
    // The zoom text takes the free width. The format label sits permanently at the right edge with
    // at least 200 px.
    statusBar()->addWidget(statusZoom_, 1);
    statusBar()->addPermanentWidget(statusFormat_);

    // The menus must exist before the toolbar, which adds the menus' actions, and before the
    // connections below that use pmnuScaleDec and pmnuScaleInc.
    createMenus();
    createToolBar();

    connect(waveform_, &WaveformWidget::viewChanged, this, [this] { refresh(); });
    connect(waveform_, &WaveformWidget::zoomOutRequested, pmnuScaleDec, &QAction::trigger);
    connect(waveform_, &WaveformWidget::zoomInRequested, pmnuScaleInc, &QAction::trigger);
    connect(waveform_, &WaveformWidget::viewWidthChanged, this, [this](int width) {
        view_.resized(width);
        refresh();
    });
    connect(waveform_, &WaveformWidget::waveMenuRequested, this,
            [this](const QPoint& at) { pmenuWave_->popup(at); });
    connect(waveform_, &WaveformWidget::rulerMenuRequested, this,
            [this](const QPoint& at) { pmenuHoriz_->popup(at); });
    // The scroll bar counts in steps of scrollUnit_ samples. With a unit of 3, a value of 1000
    // scrolls the view to sample 3000.
    connect(sbarHor_, &QScrollBar::valueChanged, this, [this](int value) {
        view_.scrollTo(value * scrollUnit_);
        refresh();
    });
    // Keeps the paste items' enabled state in step with whatever the clipboard holds.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TformMain::updatePasteEnabled);

    // The dialogs, made once, in their order.
    formNormalize_ = new TformNormalize(this);
    // The dialogs are parented to the window, so they are deleted with it.
    formVolLevel_ = new TformVolLevel(this);
    formSelectChunk_ = new TformSelectChunk(this);
    formProperties_ = new TformProperties(this);
    formAbout_ = new TformAbout(this);
    formBadFormat_ = new TformBadFormat(this);

    if (options_.settings) {
        // Only the format-warning choice is read here. start() reads the settings again for the
        // window placement.
        editor_.setShowFormatWarning(link::readEditorSettings(*options_.settings).showWarning);
    }
    // An application-wide filter sees key presses for every widget before the widget receives
    // them. The destructor removes it so the application stops calling into a destroyed window.
    qApp->installEventFilter(this);
    // The initial view width comes from the widget's current width. Later size changes arrive
    // through viewWidthChanged.
    view_.setViewWidth(view::viewWidthFor(waveform_->width()));
    // Once every widget and action exists, this puts the window into its starting state.
    updatePasteEnabled();
    refresh();
}

TformMain::~TformMain() {
    qApp->removeEventFilter(this);
}

// Runs after construction, with the screen's rectangle. A settings read error is reported but not
// fatal: the default-constructed stored settings are used for placement.
void TformMain::start(const QRect& screen) {
    link::EditorSettings stored;
    if (options_.settings) {
        stored = link::readEditorSettings(*options_.settings);
        if (const QString why = options_.settings->readError(); !why.isEmpty()) {
            showMessage(settingsNotReadText(options_.settings->fileName(), why), MsgKind::Error);
        }
    }
    // The stored and handed-on places are the window's frame, title bar and borders included.
    widgets::placeFrameAt(*this, link::initialWindowRect(stored, options_.commandLine, screen));
    updateCaption();
    const QString name = options_.commandLine.fileName;
    if (!name.isEmpty()) {
        // The file from the command line is loaded through command(), so the window refreshes
        // afterwards. Capturing by reference works because command() runs the action before
        // returning.
        command([&] { editor_.loadWaveFile(name); });
    }
}

// ---- actions and menus ----

QAction* TformMain::addAction(QMenu* menu, const char* name, const QString& text,
                              const std::function<void()>& run, const QKeySequence& key,
                              const QString& icon) {
    // The action is parented to the window and registered with the window itself. Its shortcut
    // therefore works even when menu is null and the action sits in no menu. The qualified call
    // reaches QWidget's addAction, which this member hides.
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
    }
    if (!icon.isEmpty()) {
        a->setIcon(glyph(icon));
    }
    // run is captured by value because the referenced function object is gone once this method
    // returns.
    connect(a, &QAction::triggered, this, [run] { run(); });
    if (menu) {
        menu->addAction(a);
    }
    QMainWindow::addAction(a);
    return a;
}

void TformMain::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    // Most items wrap their work in command(), so the window updates after each one.
    mnuNew = addAction(
        file, "mnuNew", QStringLiteral("Новый"),
        [this] { command([this] { editor_.newSound(); }); }, QKeySequence(Qt::CTRL | Qt::Key_N),
        QStringLiteral("new"));
    mnuLoad = addAction(
        file, "mnuLoad", QStringLiteral("Открыть..."),
        [this] { command([this] { editor_.openWaveFile(); }); }, QKeySequence(Qt::CTRL | Qt::Key_O),
        QStringLiteral("open"));
    mnuSave = addAction(
        file, "mnuSave", QStringLiteral("Сохранить"),
        [this] { command([this] { editor_.saveWaveFile(false); }); },
        QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("save"));
    mnuSaveAs = addAction(file, "mnuSaveAs", QStringLiteral("Сохранить как..."),
                          [this] { command([this] { editor_.saveWaveFileAs(); }); });
    mnuSaveSelection =
        addAction(file, "mnuSaveSelection", QStringLiteral("Сохранить выделенное..."),
                  [this] { command([this] { editor_.saveSelection(); }); });
    file->addSeparator();
    mnuProperties = addAction(file, "mnuProperties", QStringLiteral("Свойства..."),
                              [this] { mnuPropertiesClick(); });
    file->addSeparator();
    mnuNewEditor = addAction(file, "mnuNewEditor", QStringLiteral("Создать новое окно"),
                             [this] { mnuNewEditorClick(); });
    file->addSeparator();
    // Exit only asks the window to close; closeEvent decides whether it really does.
    mnuExit = addAction(
        file, "mnuExit", QStringLiteral("Выход"), [this] { close(); },
        QKeySequence(Qt::ALT | Qt::Key_F4), QStringLiteral("exit"));
    mnuExit->setToolTip(QStringLiteral("Закрыть программу"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Правка"));
    mnuUnDo = addAction(
        edit, "mnuUnDo", QStringLiteral("Отменить изменение"),
        [this] { command([this] { editor_.undo(); }); }, QKeySequence(Qt::CTRL | Qt::Key_Z),
        QStringLiteral("undo"));
    mnuReDo = addAction(
        edit, "mnuReDo", QStringLiteral("Вернуть изменение"),
        [this] { command([this] { editor_.redo(); }); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QStringLiteral("redo"));
    edit->addSeparator();
    mnuCut = addAction(
        edit, "mnuCut", QStringLiteral("Вырезать"),
        [this] { command([this] { editor_.cutChunk(); }); }, QKeySequence(Qt::CTRL | Qt::Key_X),
        QStringLiteral("cut"));
    mnuCopy = addAction(
        edit, "mnuCopy", QStringLiteral("Копировать"),
        [this] {
            // The copy may have changed the clipboard, so paste is re-enabled or disabled right
            // away.
            command([this] { editor_.copyChunk(); });
            updatePasteEnabled();
        },
        QKeySequence(Qt::CTRL | Qt::Key_C), QStringLiteral("copy"));
    mnuInsert = addAction(
        edit, "mnuInsert", QStringLiteral("Вставить"),
        [this] { command([this] { editor_.pasteChunk(); }); }, QKeySequence(Qt::CTRL | Qt::Key_V),
        QStringLiteral("paste"));
    mnuDeleteChunk = addAction(
        edit, "mnuDeleteChunk", QStringLiteral("Удалить"),
        [this] { command([this] { editor_.removeChunk(); }); }, QKeySequence(Qt::Key_Delete),
        QStringLiteral("delete"));
    edit->addSeparator();
    mnuClear = addAction(edit, "mnuClear", QStringLiteral("Очистить"),
                         [this] { command([this] { editor_.clearAll(); }); });

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("Вид"));
    addAction(viewMenu, "mnuSelectChunk", QStringLiteral("Выделить участок..."),
              [this] { mnuSelectChunkClick(); });
    QAction* selectView = addAction(viewMenu, "mnuSelectView", QStringLiteral("Выделить обзор"),
                                    [this] { command([this] { view_.selectView(); }); });
    QAction* selectAll = addAction(
        viewMenu, "mnuSelectAll", QStringLiteral("Выделить все"),
        [this] { command([this] { view_.selectAll(); }); }, QKeySequence(Qt::CTRL | Qt::Key_A));
    viewMenu->addSeparator();
    mnuGotoBegin = addAction(
        viewMenu, "mnuGotoBegin", QStringLiteral("В начало"),
        [this] { command([this] { view_.gotoBegin(); }); }, QKeySequence(Qt::Key_Home),
        QStringLiteral("begin"));
    mnuGotoEnd = addAction(
        viewMenu, "mnuGotoEnd", QStringLiteral("В конец"),
        [this] { command([this] { view_.gotoEnd(); }); }, QKeySequence(Qt::Key_End),
        QStringLiteral("end"));
    addAction(
        viewMenu, "mnuGotoCursor", QStringLiteral("Показать курсор"),
        [this] { command([this] { view_.scrollToCursor(); }); }, {}, QStringLiteral("cursor"));
    mnuPageDown = addAction(
        viewMenu, "mnuPageDown", QStringLiteral("Страница вперед"),
        [this] { command([this] { view_.key(view::NavKey::PageDown, false, false); }); },
        QKeySequence(Qt::Key_PageDown));
    mnuPageUp = addAction(
        viewMenu, "mnuPageUp", QStringLiteral("Страница назад"),
        [this] { command([this] { view_.key(view::NavKey::PageUp, false, false); }); },
        QKeySequence(Qt::Key_PageUp));
    viewMenu->addSeparator();
    QMenu* units = viewMenu->addMenu(QStringLiteral("Единицы"));
    // The two unit items are checkable without an action group, so unitClick keeps exactly one of
    // them checked.
    pmnuTime = addAction(units, "pmnuTime", QStringLiteral("Время (чч:мм:сс.мс)"),
                         [this] { unitClick(false); });
    pmnuSamples =
        addAction(units, "pmnuSamples", QStringLiteral("Сэмплы"), [this] { unitClick(true); });
    pmnuTime->setCheckable(true);
    pmnuSamples->setCheckable(true);
    pmnuTime->setChecked(true);
    QMenu* zoom = viewMenu->addMenu(QStringLiteral("Масштаб"));
    // The keypad keys are also handled directly in formKeyDown whenever a sound is loaded.
    pmnuScaleDec = addAction(
        zoom, "pmnuScaleDec", QStringLiteral("Уменьшить"),
        [this] { command([this] { view_.zoomOut(); }); },
        QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), QStringLiteral("zoomout"));
    pmnuScaleInc = addAction(
        zoom, "pmnuScaleInc", QStringLiteral("Увеличить"),
        [this] { command([this] { view_.zoomIn(); }); },
        QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), QStringLiteral("zoomin"));
    QAction* scaleNormal = addAction(zoom, "pmnuScaleNormal", QStringLiteral("Масштаб 1:1"),
                                     [this] { command([this] { view_.zoomNormal(); }); });
    pmnuScaleMax = addAction(
        zoom, "pmnuScaleMax", QStringLiteral("Максимальный"),
        [this] { command([this] { view_.zoomMax(); }); },
        QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
    QAction* scaleMin = addAction(zoom, "pmnuScaleMin", QStringLiteral("Минимальный"),
                                  [this] { command([this] { view_.zoomMin(); }); });

    QMenu* sound = menuBar()->addMenu(QStringLiteral("Звук"));
    mnuPlay = addAction(
        sound, "mnuPlay", QStringLiteral("Прослушать"),
        [this] { command([this] { transport_->startPlay(); }); }, QKeySequence(Qt::Key_Space),
        QStringLiteral("play"));
    mnuPause = addAction(
        sound, "mnuPause", QStringLiteral("Пауза"),
        [this] { command([this] { transport_->pauseResume(); }); }, {}, QStringLiteral("pause"));
    mnuStop = addAction(
        sound, "mnuStop", QStringLiteral("Стоп"),
        [this] { command([this] { transport_->stop(); }); }, {}, QStringLiteral("stop"));
    mnuRecord = addAction(
        sound, "mnuRecord", QStringLiteral("Запись"),
        [this] { command([this] { transport_->toggleRecord(); }); },
        QKeySequence(Qt::CTRL | Qt::Key_R), QStringLiteral("record"));
    sound->addSeparator();
    mnuLooped = addAction(sound, "mnuLooped", QStringLiteral("По кругу"),
                          [this] { command([this] { transport_->toggleLoop(); }); });
    mnuLooped->setCheckable(true);
    QMenu* bits = sound->addMenu(QStringLiteral("Разрядность записи"));
    // Changing the recording bits does not go through command(). The explicit refresh moves the
    // check marks through updateTransportControls.
    mnu8bits = addAction(bits, "mnu8bits", QStringLiteral("8 бит"), [this] {
        transport_->setRecordBits(8);
        refresh();
    });
    mnu16bits = addAction(bits, "mnu16bits", QStringLiteral("16 бит"), [this] {
        transport_->setRecordBits(16);
        refresh();
    });
    mnu8bits->setCheckable(true);
    mnu16bits->setCheckable(true);

    // The menu is kept in aEffects_ so that aEffectsShow can update the convert item each time the
    // menu opens.
    aEffects_ = menuBar()->addMenu(QStringLiteral("Эффекты"));
    addAction(aEffects_, "mnuOffsetDC", QStringLiteral("Убрать постоянную составляющую"),
              [this] { command([this] { editor_.removeDcOffset(); }); });
    addAction(aEffects_, "mnuLevel", QStringLiteral("Изменить уровень..."),
              [this] { command([this] { editor_.changeLevel(); }); });
    addAction(aEffects_, "mnuNormalize", QStringLiteral("Нормализация..."),
              [this] { command([this] { editor_.normalize(); }); });
    aEffects_->addSeparator();
    mnuConvertTo = addAction(aEffects_, "mnuConvertTo", QStringLiteral("Конвертировать 8 бит в 16"),
                             [this] { command([this] { editor_.convertSampleSize(); }); });
    connect(aEffects_, &QMenu::aboutToShow, this, &TformMain::aEffectsShow);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Справка"));
    addAction(help, "mnuAbout", QStringLiteral("О программе..."),
              [this] { formAbout_->Execute(); });

    // The waveform's menu: its items click the main menu's.
    pmenuWave_ = new QMenu(this);
    pmenuWave_->setObjectName(QStringLiteral("pmenuWave"));
    // Each context-menu item is a separate action that only triggers its main-menu counterpart.
    // updateCommands therefore enables both sets. The keys given here are shown in the menu;
    // formKeyDown handles those same keys.
    auto item = [this](QMenu* menu, const char* name, QAction* target, const QKeySequence& key) {
        auto* a = menu->addAction(target->text());
        a->setObjectName(QString::fromLatin1(name));
        a->setIcon(target->icon());
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, target, &QAction::trigger);
        return a;
    };
    pmnuCut = item(pmenuWave_, "pmnuCut", mnuCut, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    pmnuCopy = item(pmenuWave_, "pmnuCopy", mnuCopy, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    pmnuInsert =
        item(pmenuWave_, "pmnuInsert", mnuInsert, QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    pmnuDelete = item(pmenuWave_, "pmnuDelete", mnuDeleteChunk, {});
    pmenuWave_->addSeparator();
    item(pmenuWave_, "pmnuSelect", selectView, {});
    item(pmenuWave_, "pmnuSelectAll", selectAll, {});
    pmenuWave_->addSeparator();
    item(pmenuWave_, "pmnuSaveSelection", mnuSaveSelection, {});
    item(pmenuWave_, "pmnuProperties", mnuProperties, {});

    // The time ruler's menu: the unit and the zoom items themselves.
    pmenuHoriz_ = new QMenu(this);
    pmenuHoriz_->setObjectName(QStringLiteral("pmenuHoriz"));
    pmenuHoriz_->addAction(pmnuTime);
    pmenuHoriz_->addAction(pmnuSamples);
    pmenuHoriz_->addSeparator();
    for (QAction* a : {pmnuScaleDec, pmnuScaleInc, scaleNormal, pmnuScaleMax, scaleMin}) {
        pmenuHoriz_->addAction(a);
    }
}

// The toolbar shows the menus' own actions, so it shares their enabled states, icons and handlers.
void TformMain::createToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Панель инструментов"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    bar->addAction(mnuNew);
    bar->addAction(mnuLoad);
    bar->addAction(mnuSave);
    bar->addSeparator();
    bar->addAction(mnuUnDo);
    bar->addAction(mnuReDo);
    bar->addSeparator();
    bar->addAction(mnuCut);
    bar->addAction(mnuCopy);
    bar->addAction(mnuInsert);
    bar->addAction(mnuDeleteChunk);
    bar->addSeparator();
    bar->addAction(pmnuScaleDec);
    bar->addAction(pmnuScaleInc);
    bar->addSeparator();
    bar->addAction(mnuExit);
}

// Builds the panel below the scroll bar: transport buttons with the cursor display above them, the
// selection and view position fields, and the volume slider.
QWidget* TformMain::createBottomPanel() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("PanelBottom"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    btnPlay_ = transportButton("btnPlay", QStringLiteral("Прослушать"), QStringLiteral("play"));
    btnPause_ = transportButton("btnPause", QStringLiteral("Пауза"), QStringLiteral("pause"));
    btnStop_ = transportButton("btnStop", QStringLiteral("Стоп"), QStringLiteral("stop"));
    btnRecord_ = transportButton("btnRecord", QStringLiteral("Запись"), QStringLiteral("record"));
    btnLoop_ = transportButton("btnLoop", QStringLiteral("По кругу"), QStringLiteral("loopdis"));
    auto* btnBegin =
        transportButton("btnBegin", QStringLiteral("Перейти в начало"), QStringLiteral("begin"));
    auto* btnToCusror =
        transportButton("btnToCusror", QStringLiteral("Показать курсор"), QStringLiteral("cursor"));
    auto* btnEnd =
        transportButton("btnEnd", QStringLiteral("Перейти в конец"), QStringLiteral("end"));
    // Most buttons trigger the matching menu action, so the button and the menu run the same code.
    connect(btnPlay_, &QToolButton::clicked, this, [this] { mnuPlay->trigger(); });
    connect(btnPause_, &QToolButton::clicked, this, [this] { mnuPause->trigger(); });
    connect(btnStop_, &QToolButton::clicked, this, [this] { mnuStop->trigger(); });
    connect(btnRecord_, &QToolButton::clicked, this, [this] { mnuRecord->trigger(); });
    // The loop and show-cursor buttons call command() directly with the same work as mnuLooped and
    // mnuGotoCursor.
    connect(btnLoop_, &QToolButton::clicked, this,
            [this] { command([this] { transport_->toggleLoop(); }); });
    connect(btnBegin, &QToolButton::clicked, this, [this] { mnuGotoBegin->trigger(); });
    connect(btnToCusror, &QToolButton::clicked, this,
            [this] { command([this] { view_.scrollToCursor(); }); });
    connect(btnEnd, &QToolButton::clicked, this, [this] { mnuGotoEnd->trigger(); });

    // The cursor display over the row of transport buttons.
    labelPOS_ = new PositionDisplay;
    auto* playing = new QWidget;
    auto* transport = new QGridLayout(playing);
    transport->setContentsMargins(0, 0, 0, 0);
    transport->setSpacing(2);
    int column = 0;
    for (QToolButton* b : {btnPlay_, btnPause_, btnStop_, btnRecord_, btnLoop_}) {
        transport->addWidget(b, 1, column++);
    }
    // An empty 6 px column separates the two button groups. After the second loop column is 9, so
    // labelPOS_ spans all nine columns of row 0.
    transport->setColumnMinimumWidth(column++, 6);
    for (QToolButton* b : {btnBegin, btnToCusror, btnEnd}) {
        transport->addWidget(b, 1, column++);
    }
    transport->addWidget(labelPOS_, 0, 0, 1, column);

    stSelBegin_ = field("stSelBegin");
    stSelBegin_->setStyleSheet(QStringLiteral("color: teal;"));
    stSelEnd_ = field("stSelEnd");
    stSelLen_ = field("stSelLen");
    stViewBegin_ = field("stViewBegin");
    stViewEnd_ = field("stViewEnd");
    stViewLen_ = field("stViewLen");
    auto* positions = new QWidget;
    auto* fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(3);
    fields->addWidget(new QLabel(QStringLiteral("Начало")), 0, 1, Qt::AlignCenter);
    fields->addWidget(new QLabel(QStringLiteral("Конец")), 0, 2, Qt::AlignCenter);
    fields->addWidget(new QLabel(QStringLiteral("Длина")), 0, 3, Qt::AlignCenter);
    fields->addWidget(new QLabel(QStringLiteral("Выделение")), 1, 0);
    fields->addWidget(stSelBegin_, 1, 1);
    fields->addWidget(stSelEnd_, 1, 2);
    fields->addWidget(stSelLen_, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Обзор")), 2, 0);
    fields->addWidget(stViewBegin_, 2, 1);
    fields->addWidget(stViewEnd_, 2, 2);
    fields->addWidget(stViewLen_, 2, 3);

    trbarVolume_ = new QSlider(Qt::Vertical);
    trbarVolume_->setObjectName(QStringLiteral("trbarVolume"));
    // Full volume at the top, silence at the bottom.
    trbarVolume_->setRange(-65535, 0);
    trbarVolume_->setInvertedAppearance(true);
    // 3276 is about a twentieth of the 65535-wide range, so roughly twenty steps run from end to
    // end.
    trbarVolume_->setSingleStep(3276);
    trbarVolume_->setPageStep(3276);
    // The starting value is set before the connect below, so it is never passed to the transport.
    trbarVolume_->setValue(-65535);
    trbarVolume_->setToolTip(QStringLiteral("Громкость"));
    trbarVolume_->setFocusPolicy(Qt::NoFocus);
    trbarVolume_->setFixedHeight(64);
    connect(trbarVolume_, &QSlider::valueChanged, this,
            [this](int v) { transport_->setVolumeBar(v); });

    // The fields and, right of them, the speaker over the volume bar.
    auto* speaker = new QLabel;
    speaker->setPixmap(glyph(QStringLiteral("volume")).pixmap(20, 20));
    speaker->setToolTip(QStringLiteral("Громкость"));
    auto* volume = new QVBoxLayout;
    volume->setSpacing(2);
    volume->addWidget(speaker, 0, Qt::AlignHCenter);
    volume->addWidget(trbarVolume_, 0, Qt::AlignHCenter);
    auto* right = new QHBoxLayout(positions);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(fields);
    right->addSpacing(8);
    right->addLayout(volume);

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new SideBySide(playing, positions));
    return panel;
}

// ---- bringing the window up to date ----

void TformMain::command(const std::function<void()>& run) {
    // Used by nearly every command, so the window always reflects the action's result.
    run();
    refresh();
}

void TformMain::refresh() {
    if (!pending_.empty()) {
        // The queue is moved into a local first, so any change reported while afterEdit runs lands
        // in an emptied pending_ and is not lost. clear() is needed because a moved-from vector's
        // contents are unspecified.
        const std::vector<SampleChange> changes = std::move(pending_);
        pending_.clear();
        view_.afterEdit(changes);
    }
    // The transport learns the current selection before updateTransportControls reads its state.
    transport_->selectionChanged(editor_.document().hasSelection());
    updateCaption();
    updateCommands();
    updateTransportControls();
    showPositions();
    syncScrollBar();
    waveform_->update();
}

// A modified file "/x/a.wav" gives "Sonalet <version> [a.wav]*". With no file name the text ends
// in a single space, still followed by '*' when modified.
QString TformMain::caption() const {
    QString text = QStringLiteral("Sonalet ") + QStringLiteral(SONALET_SHORT_VERSION);
    const QString name = editor_.soundFileName();
    text += name.isEmpty() ? QStringLiteral(" ")
                           : QStringLiteral(" [") + QFileInfo(name).fileName() + QLatin1Char(']');
    if (editor_.isModified()) {
        text += QLatin1Char('*');
    }
    return text;
}

void TformMain::updateCaption() {
    setWindowTitle(caption());
}

void TformMain::updateCommands() {
    const SoundDocument& doc = editor_.document();
    // Cut, copy and delete need both a sound and a selection.
    const bool selection = doc.hasSound() && doc.hasSelection();
    for (QAction* a : {mnuCut, mnuCopy, mnuDeleteChunk, pmnuCut, pmnuCopy, pmnuDelete}) {
        a->setEnabled(selection);
    }
    mnuUnDo->setEnabled(editor_.canUndo());
    mnuReDo->setEnabled(editor_.canRedo());
}

void TformMain::updatePasteEnabled() {
    const bool has = clipboardPayload().has_value();
    mnuInsert->setEnabled(has);
    pmnuInsert->setEnabled(has);
}

void TformMain::updateTransportControls() {
    const AudioState s = transport_->state();
    // Paused counts as playing here. That keeps pause enabled so the user can resume, and keeps
    // recording disabled.
    const bool playing = s == AudioState::Playing || s == AudioState::Paused;
    const bool recording = s == AudioState::Recording;
    // Space plays; while playing it pauses, while recording it stops.
    mnuPlay->setEnabled(!recording);
    // Space moves between the actions: Idle gives it to play, Playing or Paused to pause,
    // Recording to stop. These conditions never overlap, so no two actions hold the key at once.
    mnuPlay->setShortcut(s == AudioState::Idle ? QKeySequence(Qt::Key_Space) : QKeySequence());
    mnuPause->setEnabled(playing);
    mnuPause->setShortcut(playing ? QKeySequence(Qt::Key_Space) : QKeySequence());
    mnuStop->setEnabled(playing || recording);
    mnuStop->setShortcut(recording ? QKeySequence(Qt::Key_Space) : QKeySequence());
    mnuRecord->setIcon(glyph(recording ? QStringLiteral("recorded") : QStringLiteral("record")));
    btnPlay_->setEnabled(!recording);
    btnPause_->setEnabled(playing);
    btnStop_->setEnabled(playing || recording);
    btnRecord_->setEnabled(!playing);
    btnPlay_->setIcon(
        glyph(s == AudioState::Playing ? QStringLiteral("played") : QStringLiteral("play")));
    btnPause_->setIcon(
        glyph(s == AudioState::Paused ? QStringLiteral("paused") : QStringLiteral("pause")));
    btnRecord_->setIcon(glyph(recording ? QStringLiteral("recorded") : QStringLiteral("record")));
    const LoopMode loop = transport_->loopMode();
    mnuLooped->setEnabled(loop != LoopMode::Unavailable);
    mnuLooped->setChecked(loop == LoopMode::Looped);
    btnLoop_->setEnabled(loop != LoopMode::Unavailable);
    // The loop button shows one of three icons: disabled when looping is unavailable, green when
    // looped, ink otherwise.
    btnLoop_->setIcon(glyph(loop == LoopMode::Unavailable ? QStringLiteral("loopdis")
                            : loop == LoopMode::Looped    ? QStringLiteral("looped")
                                                          : QStringLiteral("loop")));
    mnu8bits->setChecked(transport_->recordBits() == 8);
    mnu16bits->setChecked(transport_->recordBits() == 16);
}

void TformMain::showPositions() {
    const view::Positions p = view_.positions();
    for (QLabel* l : {stSelBegin_, stSelEnd_, stSelLen_, stViewBegin_, stViewEnd_, stViewLen_}) {
        l->setEnabled(p.enabled);
    }
    stSelBegin_->setText(p.selBegin);
    stSelEnd_->setText(p.selEnd);
    stSelLen_->setText(p.selLen);
    stViewBegin_->setText(p.viewBegin);
    stViewEnd_->setText(p.viewEnd);
    stViewLen_->setText(p.viewLen);
    labelPOS_->setEnabled(p.enabled);
    labelPOS_->setText(p.cursor);
    statusZoom_->setText(p.zoomStatus);
    statusFormat_->setText(p.formatStatus);
}

void TformMain::syncScrollBar() {
    // Blocks valueChanged while the bar is adjusted. Otherwise setValue would scroll the view and
    // re-enter refresh.
    const QSignalBlocker block(sbarHor_);
    const bool sound = editor_.document().hasSound();
    sbarHor_->setEnabled(sound);
    if (!sound) {
        sbarHor_->setRange(0, 100);
        sbarHor_->setPageStep(10);
        sbarHor_->setValue(0);
        return;
    }
    // Sounds longer than the scroll bar can count scroll in steps of several samples.
    const int64_t max = view_.scrollMaximum();
    // For example, a maximum of 5,000,000,000 gives 5e9 / 2147483647 = 2, plus 1, so a unit of 3
    // and a range of 0 to 1666666666. Any maximum below INT_MAX gives a unit of 1.
    scrollUnit_ = std::max<int64_t>(1, max / std::numeric_limits<int>::max() + 1);
    sbarHor_->setRange(0, static_cast<int>(max / scrollUnit_));
    sbarHor_->setPageStep(
        static_cast<int>(std::max<int64_t>(1, view_.scrollPageStep() / scrollUnit_)));
    sbarHor_->setSingleStep(static_cast<int>(std::max<int64_t>(1, view_.keyStep() / scrollUnit_)));
    sbarHor_->setValue(static_cast<int>(view_.viewStart() / scrollUnit_));
}

// ---- menu handlers ----

void TformMain::unitClick(bool samples) {
    // The pair swaps its check marks, in both menus.
    pmnuSamples->setChecked(samples);
    pmnuTime->setChecked(!samples);
    // The view switches units, and the refresh rewrites every position text in the new unit.
    view_.setShowInSamples(samples);
    refresh();
}

void TformMain::aEffectsShow() {
    const SoundDocument& doc = editor_.document();
    // The item is hidden while there is no sound. A 16-bit sound offers conversion to 8 bits; any
    // other offers 8 to 16.
    mnuConvertTo->setVisible(doc.hasSound());
    mnuConvertTo->setText(doc.bits() == 16 ? QStringLiteral("Конвертировать 16 бит в 8")
                                           : QStringLiteral("Конвертировать 8 бит в 16"));
}

void TformMain::mnuSelectChunkClick() {
    SoundDocument& doc = editor_.document();
    if (!doc.hasSound()) {
        return;
    }
    const auto chosen = formSelectChunk_->Execute(doc.format().nSamplesPerSec, doc.selStart(),
                                                  doc.selEnd(), view_.showInSamples());
    // Nothing happens when the dialog returns no choice. Otherwise the chosen bounds go through
    // view::chunkBounds with the sound's sample count before the selection is set.
    if (chosen) {
        const auto [start, end] =
            view::chunkBounds(chosen->first, chosen->second, doc.sampleCount());
        command([&] { view_.setSelection(start, end); });
    }
}

void TformMain::mnuPropertiesClick() {
    formProperties_->Execute(editor_.properties());
}

void TformMain::mnuNewEditorClick() {
    const QStringList parameters = link::newWindowParameters(frameGeometry());
    QString error;
    bool started = false;
    // A startInstance hook, when set, replaces launching a detached copy of this program.
    if (options_.startInstance) {
        started = options_.startInstance(parameters, &error);
    } else {
        QProcess process;
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments(parameters);
        started = process.startDetached();
        // The error text is read on success as well, but it is shown only when starting fails.
        error = process.errorString();
    }
    if (!started) {
        showMessage(kInstanceFailed + error, MsgKind::Error);
    }
}

// Without a console, the result records NoConsole and nothing is sent.
void TformMain::handBack(const QString& fileName) {
    if (!consoleLink_.hasConsole()) {
        lastHandBack_ = link::HandBack::NoConsole;
        return;
    }
    // The console may ask the user things before it answers; meanwhile this
    // window takes no commands.
    setEnabled(false);
    lastHandBack_ = consoleLink_.handBack(fileName);
    setEnabled(true);
}

// ---- keys, focus, closing ----

bool TformMain::formKeyDown(QKeyEvent* e) {
    // With no sound loaded, every key passes on unhandled.
    if (!editor_.document().hasSound()) {
        return false;
    }
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool ctrl = m & Qt::ControlModifier;
    const bool shift = m & Qt::ShiftModifier;
    // Keypad minus, plus and asterisk are zoom commands. Other keypad keys fall through to the
    // checks below.
    if (m & Qt::KeypadModifier) {
        switch (e->key()) {
            case Qt::Key_Minus:
                pmnuScaleDec->trigger();
                return true;
            case Qt::Key_Plus:
                pmnuScaleInc->trigger();
                return true;
            case Qt::Key_Asterisk:
                pmnuScaleMax->trigger();
                return true;
            default:
                break;
        }
    }
    // Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts. These are the keys shown in
    // the waveform's menu.
    if (e->key() == Qt::Key_Insert && ctrl) {
        mnuCopy->trigger();
        return true;
    }
    if (e->key() == Qt::Key_Insert && shift) {
        mnuInsert->trigger();
        return true;
    }
    if (e->key() == Qt::Key_Delete && shift) {
        mnuCut->trigger();
        return true;
    }
    // Each case assigns key; every other key returns before key is used.
    view::NavKey key;
    switch (e->key()) {
        case Qt::Key_Left:
            key = view::NavKey::Left;
            break;
        case Qt::Key_Right:
            key = view::NavKey::Right;
            break;
        case Qt::Key_PageUp:
            key = view::NavKey::PageUp;
            break;
        case Qt::Key_PageDown:
            key = view::NavKey::PageDown;
            break;
        case Qt::Key_Home:
            key = view::NavKey::Home;
            break;
        case Qt::Key_End:
            key = view::NavKey::End;
            break;
        default:
            return false;
    }
    // Ctrl and Shift are passed along so view_.key can vary the move.
    command([&] { view_.key(key, ctrl, shift); });
    return true;
}

bool TformMain::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key of its own widgets first.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (formKeyDown(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TformMain::changeEvent(QEvent* event) {
    // The clipboard may have changed while another window was active, so paste is checked again on
    // activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        updatePasteEnabled();
    }
    QMainWindow::changeEvent(event);
}

void TformMain::closeEvent(QCloseEvent* event) {
    // Playback or recording stops before the user is asked, even if the close is then cancelled.
    transport_->stop();
    if (!editor_.confirmClose()) {
        // Ignoring the event keeps the window open, and the settings are not written.
        event->ignore();
        return;
    }
    if (options_.settings) {
        const QScreen* screen = this->screen();
        // With no screen, a 65536-pixel square stands in for the screen size.
        const QSize screenSize = screen ? screen->size() : QSize(1 << 16, 1 << 16);
        link::writeEditorSettings(*options_.settings, editor_.showFormatWarning(), frameGeometry(),
                                  screenSize);
        if (const wholefile::Result saved = options_.settings->save(); !saved) {
            showMessage(settingsNotSavedText(options_.settings->fileName(), saved.error),
                        MsgKind::Error);
        }
    }
    event->accept();
}

// ---- EditorUi ----

void TformMain::showMessage(const QString& text, MsgKind kind) {
    showMsgBox(this, text, kind);
}

Answer TformMain::askSaveChanges() {
    // The qualification calls the free function rather than this member, which would otherwise
    // call itself.
    return ui::askSaveChanges(this);
}

bool TformMain::askOpenUnknownFormat() {
    return askYesNoWarning(this, msg::kUnknownFormatOpenAnyway);
}

bool TformMain::askConvertFormat(bool& dontShowAgain) {
    return formBadFormat_->Execute(dontShowAgain);
}

QString TformMain::chooseOpenFileName() {
    // When a chooser hook is set, it replaces the file dialog.
    if (options_.chooseOpen) {
        return options_.chooseOpen();
    }
    return QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), {},
                                        QStringLiteral("WAV файлы (*.wav);;Все файлы (*)"));
}

QString TformMain::chooseSaveFileName() {
    if (options_.chooseSave) {
        return options_.chooseSave();
    }
    QFileDialog dialog(this, QStringLiteral("Сохранить как"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.setNameFilters({QStringLiteral("WAV файлы (*.wav)"), QStringLiteral("RAW файлы (*.raw)"),
                           QStringLiteral("Все файлы (*)")});
    dialog.setSizeGripEnabled(true);
    if (!editor_.soundFileName().isEmpty()) {
        dialog.selectFile(editor_.soundFileName());
    }
    // A cancelled dialog, or one with no selected file, returns an empty name.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

bool TformMain::putOnClipboard(const QByteArray& payload) {
    QGuiApplication::clipboard()->setMimeData(clip::toMimeData(payload));
    updatePasteEnabled();
    // The result comes from reading the clipboard back, not from assuming the set succeeded.
    return clipboardPayload().has_value();
}

std::optional<QByteArray> TformMain::clipboardPayload() {
    return clip::fromMimeData(QGuiApplication::clipboard()->mimeData());
}

bool TformMain::askLevel(LevelChoice& choice) {
    return formVolLevel_->Execute(choice);
}

bool TformMain::askNormalize(NormalizeChoice& choice) {
    return formNormalize_->Execute(choice);
}

}  // namespace sonalet::ui
