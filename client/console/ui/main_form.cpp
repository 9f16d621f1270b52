/*
 * The console's main window: a tree of task nodes on the left picks which of the pages in the
 * stack on the right is shown, and each page sits in a scroll area of its own. Each view also has
 * a menu and a tool bar, and ShowViewMenus makes visible only those of the shown page's view. The
 * session drives the window through the ConsoleUi methods: rights rebuild the tree and open the
 * first page, and a click on a node runs openPage, which asks the page to show itself and then
 * moves the tree's highlight to whatever page is really shown. After a lost link, rightsApplied
 * keeps the page owed a reload in owedReopen_, and reopenPageInView polls until the link can take
 * a request again. Closing tells every page, closes the link and saves the window and report
 * settings.
 */
#include "main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <utility>

#include "about_form.h"
#include "authorize_form.h"
#include "exception_form.h"
#include "gradient.h"
#include "hint_window.h"
#include "log_file.h"
#include "look.h"
#include "message_box.h"
#include "options_form.h"
#include "page_factory.h"
#include "time/clock.h"
#include "widgets/scroll_inside.h"
#include "widgets/splitter.h"

namespace {

// The item data role that holds a node's TaskPage as an int; treeNodeOf, selectFirstPage and
// TaskTreeClick read the page back from it.
constexpr int kPageRole = Qt::UserRole + 1;

// Header rows ("-" first) are painted as a grey gradient strip with the text centred.
class TaskTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (!text.startsWith(QLatin1Char('-'))) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // save and restore keep this row's pen changes from leaking into the rows painted after
        // it; text.mid(1) drops the leading dash, so "-Name" shows as "Name", and the border is
        // pulled in by one pixel so it stays inside the row.
        p->save();
        const QRect r = option.rect;
        ui::drawGradientVertical(*p, r, 0xDCDCDC, 0xFFFFFF);
        p->setPen(Qt::black);
        p->drawText(r.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter, text.mid(1));
        p->setPen(QColor(0xC0, 0xC0, 0xC0));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    }
};

// The constructor also makes this the tree's icon size, so the padded squares from taskIcon are
// shown at their own size.
constexpr int kTaskIconSize = 20;
// How soon a page owed a reload after a lost link looks again for the link to be free.
constexpr int kReopenRetryMs = 50;

// The standard picture of an image index.
QIcon standardTaskIcon(int image) {
    QStyle* s = QApplication::style();
    // An index with no case here gives a null icon, and the node is then drawn without a picture.
    switch (image) {
        case 4:
            return s->standardIcon(QStyle::SP_FileDialogInfoView);
        case 5:
            return s->standardIcon(QStyle::SP_DriveNetIcon);
        case 6:
            return s->standardIcon(QStyle::SP_DirHomeIcon);
        case 7:
            return s->standardIcon(QStyle::SP_FileDialogListView);
        case 9:
            return s->standardIcon(QStyle::SP_FileDialogContentsView);
        case 10:
            return s->standardIcon(QStyle::SP_ComputerIcon);
        case 13:
            return s->standardIcon(QStyle::SP_FileDialogDetailedView);
        case 27:
            return s->standardIcon(QStyle::SP_MediaVolume);
        default:
            return {};
    }
}

// The pictures of the tree by image index, each centred on a square of one size,
// so that every label starts at the same place.
QIcon taskIcon(int image) {
    const QIcon icon = standardTaskIcon(image);
    if (icon.isNull()) {
        return {};
    }
    QPixmap square(kTaskIconSize, kTaskIconSize);
    square.fill(Qt::transparent);
    const QPixmap picture = icon.pixmap(QSize(kTaskIconSize, kTaskIconSize));
    // The device-independent size keeps the centring in logical pixels on a scaled screen: a 16 x
    // 16 picture lands at (2, 2) on the 20 x 20 square.
    const QSize size = picture.deviceIndependentSize().toSize();
    QPainter p(&square);
    p.drawPixmap((kTaskIconSize - size.width()) / 2, (kTaskIconSize - size.height()) / 2, picture);
    p.end();
    return QIcon(square);
}

// The object name of a page's widget.
const char* panelName(TaskPage page) {
    // Only the nine real pages are passed in by createPages; None falls through to the empty name.
    switch (page) {
        case TaskPage::ChannelList:
            return "panelChannelList";
        case TaskPage::Programs:
            return "panelPrograms";
        case TaskPage::Report:
            return "panelReport";
        case TaskPage::EventLog:
            return "panelEventLog";
        case TaskPage::VoiceMail:
            return "panelVoiceMailList";
        case TaskPage::Users:
            return "panelUserList";
        case TaskPage::OwnUser:
            return "panelOwnUser";
        case TaskPage::Roles:
            return "panelRoleEdit";
        case TaskPage::ServerSettings:
            return "panelServerTune";
        case TaskPage::None:
            break;
    }
    return "";
}

}  // namespace

TMainForm::TMainForm(IniSettings& settings, PasswordStore& passwords, bool loginOnShow,
                     QWidget* parent)
    : QMainWindow(parent), settings_(settings), loginOnShow_(loginOnShow) {
    // The log is opened in the data folder before anything else can write to it.
    LogFile::instance().init(dataFolder());
    session_ = std::make_unique<ConsoleSession>(*this, settings_, passwords);
    // Before the pages: the program editors open prompts in the audio editor through it.
    audioLink_ = std::make_unique<AudioEditorLink>(*this);

    // Report settings are read relative to the current time.
    report_ = readReportSettings(settings_, appClock().now());

    TMyHintWindow::HintStyle = 1;

    auto* splitter = new widgets::Splitter;
    splitter->setObjectName(QStringLiteral("SplitterMain"));
    taskTree_ = new QTreeWidget;
    taskTree_->setObjectName(QStringLiteral("TaskTree"));
    taskTree_->setHeaderHidden(true);
    taskTree_->setRootIsDecorated(false);
    taskTree_->setItemDelegate(new TaskTreeDelegate(taskTree_));
    taskTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    taskTree_->setIconSize(QSize(kTaskIconSize, kTaskIconSize));
    // One page shows at a time, each in a scroll area of its own: a page larger than the
    // window scrolls inside it, and opening a page never resizes the window. The window is
    // first made as large as the largest page asks.
    pages_ = new QStackedWidget;
    // Index 0 is what hidePanels returns to; it is no scroll area, so shownPanel gives nullptr and
    // currentPage gives None while it shows.
    pages_->addWidget(new QWidget);  // what shows while no page does
    splitter->addWidget(taskTree_);
    splitter->addWidget(pages_);
    splitter->setStretchFactor(1, 1);
    // Only a starting split; fitTaskTreeWidth sets the tree's real width once the tree has nodes.
    splitter->setSizes({180, 660});
    setCentralWidget(splitter);

    statusPanel0_ = new QLabel;
    statusPanel0_->setTextFormat(Qt::PlainText);  // the pages' texts may carry names
    statusBar()->addWidget(statusPanel0_, 1);

    // Menus, tool bars and pages must all exist before firstSize below, which measures the whole
    // window's size hint.
    createMenus();
    createPages();

    // Centred on the screen, as large as the pages ask (840 x 665 at least), unless
    // the last run left its size and place.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const WindowSettings w = readWindowSettings(settings_);
    // firstSize runs only when a saved width or height is missing; with a saved width of 1000 and
    // no height, the width stays 1000 and only the height comes from firstSize.
    const QSize first = w.width && w.height ? QSize() : firstSize(screen.size());
    const int width = w.width.value_or(first.width());
    const int height = w.height.value_or(first.height());
    resize(width, height);
    // Centring uses the final size: on a 1920-wide screen at x 0, a width of 840 gives a left edge
    // of (1920 - 840) / 2 = 540.
    move(w.left.value_or(screen.left() + (screen.width() - width) / 2),
         w.top.value_or(screen.top() + (screen.height() - height) / 2));

    // A click and an activation by keyboard or double-click both end in TaskTreeClick.
    connect(taskTree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TaskTreeClick(item); });
    connect(taskTree_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { TaskTreeClick(item); });
    connect(taskTree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right-click moves the highlight only onto a selectable node; the menu's one item
        // refreshes the rights whatever node is under the cursor.
        if (QTreeWidgetItem* item = taskTree_->itemAt(pos);
            item && (item->flags() & Qt::ItemIsSelectable)) {
            taskTree_->setCurrentItem(item);
        }
        QMenu menu;
        menu.addAction(QStringLiteral("Обновить"), this, &TMainForm::pmnuTaskUpdateClick);
        menu.exec(taskTree_->viewport()->mapToGlobal(pos));
    });

    // The dialogs are made once and reused.
    authorizeForm_ = new TAuthorizeForm(
        [this](const QString& host, uint16_t port) {
            // The login dialog's connection test uses the reply timeout the session holds when the
            // test runs.
            return ServerLink::testConnection(host, port, session_->replyTimeout());
        },
        this);
    aboutForm_ = new TformAbout(this);
    optionsForm_ = new TformOptions(this);
    exceptionForm_ = new TformException(dataFolder(), this);

    setCaption(QStringLiteral("Автосекретарь ") + look::versionText(true));
    // Every view menu and tool bar stays hidden until rights arrive and a page is shown.
    ShowViewMenus(TViewKind::None);
}

TMainForm::~TMainForm() = default;

QString TMainForm::dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void TMainForm::createMenus() {
    QMenu* system = menuBar()->addMenu(QStringLiteral("Система"));
    system->addAction(QStringLiteral("Параметры..."), this, &TMainForm::mnuOptionsClick);
    system->addAction(QStringLiteral("Авторизация..."), this, &TMainForm::mnuAuthorizeClick);
    system->addSeparator();
    // Exit closes the window, so closeEvent's saving runs just as it does for any other close.
    QAction* exit = system->addAction(QStringLiteral("Выход"), this, &QWidget::close);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    // Every view gets the same refresh path from addView; only the voice mail view is given a key
    // of its own.
    addView(TViewKind::Roles, QStringLiteral("Роли"), QStringLiteral("tbRoles"),
            [this] { refreshPage(TaskPage::Roles); });
    addView(TViewKind::Users, QStringLiteral("Пользователи"), QStringLiteral("tbUser"),
            [this] { refreshPage(TaskPage::Users); });
    addView(TViewKind::Programs, QStringLiteral("Программы"), QStringLiteral("tbPrg"),
            [this] { refreshPage(TaskPage::Programs); });
    addView(TViewKind::Report, QStringLiteral("Отчеты"), QStringLiteral("tbReport"),
            [this] { refreshPage(TaskPage::Report); });
    addView(TViewKind::EventLog, QStringLiteral("Журнал событий"), QStringLiteral("tbEvents"),
            [this] { refreshPage(TaskPage::EventLog); });
    addView(
        TViewKind::VoiceMail, QStringLiteral("Голосовая почта"), QStringLiteral("tbVoiceMail"),
        [this] { refreshPage(TaskPage::VoiceMail); }, QKeySequence(Qt::Key_F5));
    addView(TViewKind::ChannelList, QStringLiteral("Список каналов"),
            QStringLiteral("tbChannelControl"), [this] { refreshPage(TaskPage::ChannelList); });

    // An empty placeholder bar; its toggle action is hidden so that the tool bars' context menu
    // never lists it.
    noToolBar_ = addToolBar(QString());
    noToolBar_->setObjectName(QStringLiteral("tbNone"));
    noToolBar_->setMovable(false);
    noToolBar_->toggleViewAction()->setVisible(false);

    aEdit_ = menuBar()->addMenu(QStringLiteral("Правка"));
    aEdit_->menuAction()->setVisible(false);  // the program editors show it

    QMenu* tools = menuBar()->addMenu(QStringLiteral("Инструменты"));
    QAction* sound = tools->addAction(QStringLiteral("Звуковой редактор"), this,
                                      &TMainForm::mnuSoundEditorClick);
    sound->setShortcut(QKeySequence(Qt::Key_F7));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Справка"));
    // The first letter of this item is a Latin C.
    QAction* open = help->addAction(QStringLiteral("Cправка"), this, &TMainForm::mnuHelpOpenClick);
    open->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(QStringLiteral("О программе..."), this, &TMainForm::mnuAboutClick);
}

void TMainForm::addView(TViewKind kind, const QString& title, const QString& toolBarName,
                        const std::function<void()>& refresh, QKeySequence refreshKey) {
    QMenu* menu = menuBar()->addMenu(title);
    QAction* update = menu->addAction(QStringLiteral("Обновить"));
    update->setShortcut(refreshKey);
    // While the session is not ready for a request, a refresh is dropped, not queued.
    connect(update, &QAction::triggered, this, [this, refresh] {
        if (session_->readyForRequest()) {
            refresh();
        }
    });
    QToolBar* bar = addToolBar(title);
    bar->setObjectName(toolBarName);
    bar->setMovable(false);
    QAction* barUpdate =
        bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Обновить"));
    barUpdate->setToolTip(QStringLiteral("Обновить"));
    // The tool bar button triggers the menu action, so both go through the same readiness check.
    connect(barUpdate, &QAction::triggered, update, &QAction::trigger);
    // The first field holds the QMenu and the second its menu bar action, which is what
    // ShowViewMenus hides and viewMenu returns.
    views_[kind] = {menu, menu->menuAction(), bar};
}

void TMainForm::createPages() {
    for (TaskPage p : {TaskPage::ChannelList, TaskPage::Programs, TaskPage::Report,
                       TaskPage::EventLog, TaskPage::VoiceMail, TaskPage::Users, TaskPage::OwnUser,
                       TaskPage::Roles, TaskPage::ServerSettings}) {
        ConsolePage* page = makeConsolePage(p, *this);
        page->setObjectName(QString::fromLatin1(panelName(p)));
        // The scroll area is named after its page, so "panelPrograms" sits in
        // "panelProgramsScroll"; panels_ keeps the page itself, which shownPanel unwraps from its
        // area.
        QScrollArea* area = widgets::inScrollArea(page);
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        pages_->addWidget(area);
        panels_[p] = page;
    }
}

ConsolePage* TMainForm::page(TaskPage page) const {
    // Unlike openPage, refreshPage and showPanel, which use at() and throw std::out_of_range for a
    // page with no panel, this gives nullptr.
    const auto it = panels_.find(page);
    return it == panels_.end() ? nullptr : it->second;
}

void TMainForm::ShowViewMenus(TViewKind kind) {
    int height = 0;
    for (auto& [k, v] : views_) {
        v.menu->setVisible(k == kind);
        v.toolBar->setVisible(k == kind);
        // The height is taken over every view's tool bar, hidden ones too, so the row is as high
        // as the tallest of them.
        height = std::max(height, v.toolBar->sizeHint().height());
    }
    // A page without a tool bar keeps the row, so that the tree below never moves.
    noToolBar_->setMinimumHeight(height);
    // The placeholder shows only for a kind with no entry in views_, such as None.
    noToolBar_->setVisible(views_.find(kind) == views_.end());
}

QAction* TMainForm::viewMenu(TViewKind kind) const {
    const auto it = views_.find(kind);
    return it == views_.end() ? nullptr : it->second.menu;
}

QMenu* TMainForm::viewMenuGroup(TViewKind kind) {
    const auto it = views_.find(kind);
    return it == views_.end() ? nullptr : it->second.group;
}

QToolBar* TMainForm::viewToolBar(TViewKind kind) {
    const auto it = views_.find(kind);
    return it == views_.end() ? nullptr : it->second.toolBar;
}

bool TMainForm::isPanelVisible(TaskPage page) const {
    const auto it = panels_.find(page);
    return it != panels_.end() && shownPanel() == it->second;
}

void TMainForm::hidePanels() {
    // The status is cleared only when a page was really showing.
    if (pages_->currentIndex() != 0) {
        setStatusText(QString());  // the hidden page's news
    }
    pages_->setCurrentIndex(0);
}

TaskPage TMainForm::currentPage() const {
    // A linear search of the panels for the one inside the stack's current scroll area.
    for (const auto& [page, panel] : panels_) {
        if (shownPanel() == panel) {
            return page;
        }
    }
    return TaskPage::None;
}

QWidget* TMainForm::shownPanel() const {
    const auto* area = qobject_cast<const QScrollArea*>(pages_->currentWidget());
    return area ? area->widget() : nullptr;
}

void TMainForm::showPanel(TaskPage page) {
    // The status is cleared only when a different page takes the place.
    if (shownPanel() != panels_.at(page)) {
        setStatusText(QString());  // the last page's news
    }
    // The stack holds scroll areas, so the page's index is found by looking inside each one.
    for (int i = 0; i < pages_->count(); ++i) {
        const auto* area = qobject_cast<const QScrollArea*>(pages_->widget(i));
        if (area && area->widget() == panels_.at(page)) {
            pages_->setCurrentIndex(i);
        }
    }
    ShowViewMenus(viewKindOf(page));
    // The tree's highlight follows the page, however it was opened.
    followShownPage();
}

QTreeWidgetItem* TMainForm::treeNodeOf(TaskPage page) const {
    if (page == TaskPage::None) {
        return nullptr;
    }
    // The tree is flat, so only top-level items are searched, and the first node that carries the
    // page wins.
    for (int i = 0; i < taskTree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = taskTree_->topLevelItem(i);
        if (item->data(0, kPageRole).toInt() == static_cast<int>(page)) {
            return item;
        }
    }
    return nullptr;
}

void TMainForm::followShownPage() {
    // With no page shown the current item becomes nullptr and the highlight is cleared.
    taskTree_->setCurrentItem(treeNodeOf(currentPage()));
}

void TMainForm::openPage(TaskPage page) {
    if (page == TaskPage::None) {
        return;
    }
    // opening_ names the page whose load is under way and is put back afterwards, so a nested
    // openPage restores the outer one; rightsApplied reads it to learn what was loading when the
    // link was lost.
    const TaskPage outer = std::exchange(opening_, page);
    panels_.at(page)->showPage();
    opening_ = outer;
    // A page whose load failed is not shown: the highlight goes back to the one that is.
    followShownPage();
}

void TMainForm::refreshPage(TaskPage page) {
    panels_.at(page)->refreshPage();
}

void TMainForm::BuildTaskTree(const packet::Rights& rights) {
    fillTaskTree(buildTaskTree(rights));
    fitTaskTreeWidth();
    selectFirstPage();
}

void TMainForm::fillTaskTree(const std::vector<TaskNode>& nodes) {
    // clear deletes the old items; a node that is not selectable gets a fixed height of 22 and
    // cannot be picked or opened.
    taskTree_->clear();
    for (const TaskNode& node : nodes) {
        auto* item = new QTreeWidgetItem(taskTree_, QStringList(node.text));
        item->setIcon(0, taskIcon(node.image));
        item->setData(0, kPageRole, static_cast<int>(node.page));
        item->setFlags(isSelectable(node) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                          : Qt::ItemIsEnabled);
        if (!isSelectable(node)) {
            item->setSizeHint(0, QSize(0, 22));
        }
    }
}

int TMainForm::taskTreeWidth() {
    // As wide as the widest node (icon and label), and no wider: the pages need the
    // room. The scroll bar only when the nodes need it.
    taskTree_->doItemsLayout();
    const bool scrolls = taskTree_->verticalScrollBar()->maximum() > 0;
    // QTreeView makes sizeHintForColumn protected, so it is called through the QAbstractItemView
    // base, where it is public; the virtual call still reaches the tree's own version.
    return static_cast<QAbstractItemView*>(taskTree_)->sizeHintForColumn(0) +
           2 * taskTree_->frameWidth() + 4 +
           (scrolls ? taskTree_->verticalScrollBar()->sizeHint().width() : 0);
}

QSize TMainForm::firstSize(QSize available) {
    // The tree holds the nodes of every page while it is measured, and is as wide as
    // they are; the pages are as wide as the widest of them asks.
    packet::Rights all{};
    all.fill(1);
    fillTaskTree(buildTaskTree(all));
    const int tree = taskTreeWidth();
    taskTree_->clear();
    ensurePolished();
    // The window's size hint includes the tree's own hint, which is swapped for the measured
    // width; a need of 700 x 500 grows to 840 x 665, and on an 800 x 600 screen it shrinks to 800
    // x 600.
    const QSize need = sizeHint() + QSize(tree - taskTree_->sizeHint().width(), 0);
    return need.expandedTo(QSize(840, 665)).boundedTo(available);
}

void TMainForm::fitTaskTreeWidth() {
    const int width = taskTreeWidth();
    taskTree_->setMinimumWidth(width);
    // The split is reset only when the tree's share differs, and the pages get all the remaining
    // width, never less than zero.
    if (auto* splitter = qobject_cast<QSplitter*>(centralWidget());
        splitter && splitter->sizes().value(0) != width) {
        splitter->setSizes({width, std::max(0, splitter->width() - width)});
    }
}

void TMainForm::selectFirstPage() {
    // The first node that is neither blank nor a header opens.
    for (int i = 0; i < taskTree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = taskTree_->topLevelItem(i);
        if (item->flags() & Qt::ItemIsSelectable) {
            taskTree_->setCurrentItem(item);
            openPage(static_cast<TaskPage>(item->data(0, kPageRole).toInt()));
            return;
        }
    }
}

void TMainForm::TaskTreeClick(QTreeWidgetItem* item) {
    // Clicks are ignored while a request is under way.
    if (!session_->readyForRequest()) {
        return;
    }
    if (item && (item->flags() & Qt::ItemIsSelectable)) {
        openPage(static_cast<TaskPage>(item->data(0, kPageRole).toInt()));
    }
}

QString TMainForm::statusText() const {
    return statusPanel0_->text();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FirstActivation makes the work below run only on the first show.
    if (!FirstActivation) {
        return;
    }
    FirstActivation = false;
    if (loginOnShow_) {
        ShowViewMenus(TViewKind::None);
    }
    // The zero-delay timer runs the work after the show event has returned, so the window is up
    // before any message or login prompt.
    QTimer::singleShot(0, this, [this] {
        // Settings that could not be read are said before the login asks anything.
        if (const QString why = settings_.readError(); !why.isEmpty()) {
            session_->myMessageBox(settingsNotReadText(settings_.fileName(), why),
                                   static_cast<int>(MsgType::Error));
        }
        if (loginOnShow_) {
            session_->loginToServer();
        }
    });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every page hears of the close before the link is closed.
    for (const auto& [kind, panel] : panels_) {
        panel->windowClosing();
    }
    session_->link().close();
    writeWindowSettings(settings_, width(), height(), y(), x());
    writeReportSettings(settings_, report_);
    // A failed save is reported, but the window still closes.
    if (const wholefile::Result saved = settings_.save(); !saved) {
        session_->myMessageBox(settingsNotSavedText(settings_.fileName(), saved.error),
                               static_cast<int>(MsgType::Error));
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::mnuOptionsClick() {
    // The options dialog starts from the current reply timeout, and whatever it returns becomes
    // the session's timeout.
    session_->setReplyTimeout(optionsForm_->Execute(session_->replyTimeout()));
}

void TMainForm::mnuAuthorizeClick() {
    // The old user's views and pages are hidden before the login asks anything.
    hideViews();
    session_->loginToServer();
}

void TMainForm::pmnuTaskUpdateClick() {
    session_->refreshRights();
}

void TMainForm::mnuHelpOpenClick() {
    // The help file is looked for next to the executable.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("Help Porterly Velmor.html"));
    if (!QFileInfo::exists(path)) {
        messageBox(QStringLiteral("Ошибка запуска файла Справки!\rФайл не найден: ") + path,
                   MsgType::Error);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        messageBox(
            QStringLiteral("Ошибка запуска файла Справки!\rНет программы для просмотра ") + path,
            MsgType::Error);
    }
}

void TMainForm::mnuAboutClick() {
    // The about dialog opens only when the server's version was obtained.
    if (const auto version = session_->requestServerVersion()) {
        aboutForm_->Execute(*version);
    }
}

void TMainForm::mnuSoundEditorClick() {
    audioLink_->startEditor();
}

void TMainForm::bringToFront() {
    // raise alone does not restore a minimized window, so it is shown normal first.
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

// ConsoleUi

void TMainForm::messageBox(const QString& text, MsgType type) {
    ui::showMessage(MsgBoxOwner(), text, type);
}

bool TMainForm::askLogin(LoginDialogValues& values) {
    return authorizeForm_->Execute(values);
}

void TMainForm::closeMain() {
    // The login loop runs inside the first showing; close once it has returned.
    QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::hideViews() {
    ShowViewMenus(TViewKind::None);
    hidePanels();
    // Clearing owedReopen_ makes a reopen timer that is already pending do nothing when it fires.
    owedReopen_ = TaskPage::None;
}

void TMainForm::rightsApplied(Reopen reopen) {
    // The page being opened when the link was lost, else the one shown.
    const TaskPage inView = opening_ != TaskPage::None ? opening_ : currentPage();
    fillTaskTree(buildTaskTree(session_->userRights()));
    fitTaskTreeWidth();
    // If the link was lost while Programs was loading, opening_ is Programs; if the new rights
    // still hold its node, the node is highlighted and its reload is owed, otherwise the first
    // page opens.
    QTreeWidgetItem* node = reopen == Reopen::PageInView ? treeNodeOf(inView) : nullptr;
    if (!node) {
        owedReopen_ = TaskPage::None;
        selectFirstPage();
        return;
    }
    // Loaded again once what the link was lost in has run to its end: a load that failed
    // then leaves the page as it was, and this one shows what the service holds now.
    taskTree_->setCurrentItem(node);
    owedReopen_ = inView;
    QTimer::singleShot(0, this, &TMainForm::reopenPageInView);
}

void TMainForm::reopenPageInView() {
    if (owedReopen_ == TaskPage::None) {
        return;
    }
    // Until the link can take a reply, it looks again every kReopenRetryMs milliseconds.
    if (!session_->link().replyReady()) {
        QTimer::singleShot(kReopenRetryMs, this, &TMainForm::reopenPageInView);
        return;
    }
    // owedReopen_ is cleared before opening, so a rightsApplied during that load can owe a fresh
    // reload; a page whose node has left the tree is not opened.
    const TaskPage page = std::exchange(owedReopen_, TaskPage::None);
    if (treeNodeOf(page)) {
        openPage(page);
    }
}

void TMainForm::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TMainForm::setStatusText(const QString& text) {
    statusPanel0_->setText(text);
}

void TMainForm::beep() {
    QApplication::beep();
}

void TMainForm::channelsChanged() {
    // The channel list page is always made by createPages, so at() finds it.
    panels_.at(TaskPage::ChannelList)->channelsChanged();
}
