#pragma once
// TMainForm: the console's one main window. The navigation tree on the left is
// built from the user's rights and opens one page at a time; each page has its
// main-menu item and tool bar, shown only while the page is.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "audio_editor_link.h"
#include "console_session.h"
#include "console_settings.h"
#include "page_host.h"
#include "task_tree.h"

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAuthorizeForm;
class TformAbout;
class TformException;
class TformOptions;

class TMainForm : public QMainWindow, public ConsoleUi, public PageHost, public AudioLinkUi {
    Q_OBJECT
public:
    // `loginOnShow`: the first showing of the window starts the login loop.
    TMainForm(IniSettings& settings, PasswordStore& passwords, bool loginOnShow = true,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // Rebuilds the tree for `rights` (indexed 1..17) and opens its first page.
    void BuildTaskTree(const packet::Rights& rights);
    void ShowViewMenus(TViewKind kind);
    // Opens the page of a tree node, as a click on it does.
    void TaskTreeClick(QTreeWidgetItem* item);

    QTreeWidget* taskTree() const { return taskTree_; }
    // The page shown, or none.
    TaskPage currentPage() const;
    QAction* viewMenu(TViewKind kind) const;
    QString statusText() const;

    TAuthorizeForm* authorizeForm() const { return authorizeForm_; }
    TformOptions* optionsForm() const { return optionsForm_; }
    TformAbout* aboutForm() const { return aboutForm_; }
    TformException* exceptionForm() const { return exceptionForm_; }

    // The page widget of `page`, or null for none.
    ConsolePage* page(TaskPage page) const;

    // PageHost
    ConsoleSession& session() override { return *session_; }
    IniSettings& settings() override { return settings_; }
    QWidget* MsgBoxOwner() override { return msgBoxOwner_ ? msgBoxOwner_.data() : this; }
    void setMsgBoxOwner(QWidget* owner) override { msgBoxOwner_ = owner; }
    QMenu* viewMenuGroup(TViewKind kind) override;
    QToolBar* viewToolBar(TViewKind kind) override;
    void showPanel(TaskPage page) override;
    bool isPanelVisible(TaskPage page) const override;
    std::vector<TChannelRec>& Channels() override { return channels_; }
    ReportSettings& reportSettings() override { return report_; }
    AudioEditorLink* audioEditorLink() override { return audioLink_.get(); }

    // AudioLinkUi
    void showMessage(const QString& text, MsgType type) override { messageBox(text, type); }
    void bringToFront() override;
    QMenu* editMenu() override { return aEdit_; }

    // The user's data folder: log file and error reports.
    static QString dataFolder();

    // ConsoleUi
    void messageBox(const QString& text, MsgType type) override;
    bool askLogin(LoginDialogValues& values) override;
    void closeMain() override;
    void hideViews() override;
    void rightsApplied(Reopen reopen) override;
    void setCaption(const QString& caption) override;
    void setStatusText(const QString& text) override;
    void beep() override;
    void channelsChanged() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct View {
        QMenu* group = nullptr;
        QAction* menu = nullptr;  // the group's item in the menu bar
        QToolBar* toolBar = nullptr;
    };

    void createMenus();
    void createPages();
    void addView(TViewKind kind, const QString& title, const QString& toolBarName,
                 const std::function<void()>& refresh, QKeySequence refreshKey = {});
    void hidePanels();
    // The page shown, or none.
    QWidget* shownPanel() const;
    void openPage(TaskPage page);
    // The tree's node of `page`, or null when the tree has none.
    QTreeWidgetItem* treeNodeOf(TaskPage page) const;
    // The tree's highlight on the page shown (none without one).
    void followShownPage();
    // Opens the page owed since a login that followed a lost link, once no request is
    // outstanding.
    void reopenPageInView();
    // "Обновить" of a view.
    void refreshPage(TaskPage page);
    void selectFirstPage();
    void fillTaskTree(const std::vector<TaskNode>& nodes);
    // The width the tree's nodes take, whatever the font's size.
    int taskTreeWidth();
    void fitTaskTreeWidth();
    // The window's size when no size is remembered: as large as its pages ask at the
    // desktop's font, at least 840 x 665, inside `available`.
    QSize firstSize(QSize available);

    void mnuOptionsClick();
    void mnuAuthorizeClick();
    void mnuHelpOpenClick();
    void mnuAboutClick();
    void mnuSoundEditorClick();
    void pmnuTaskUpdateClick();

    IniSettings& settings_;
    std::unique_ptr<ConsoleSession> session_;
    bool FirstActivation = true;
    bool loginOnShow_;
    QTreeWidget* taskTree_ = nullptr;
    TaskPage opening_ = TaskPage::None;     // the page whose opener runs
    TaskPage owedReopen_ = TaskPage::None;  // to be opened again after a lost link
    QStackedWidget* pages_ = nullptr;
    std::map<TaskPage, ConsolePage*> panels_;
    std::map<TViewKind, View> views_;
    QToolBar* noToolBar_ = nullptr;  // holds the tool-bar row while a page has none
    QMenu* aEdit_ = nullptr;
    QLabel* statusPanel0_ = nullptr;
    QPointer<QWidget> msgBoxOwner_;  // none: the main window
    ReportSettings report_;
    std::vector<TChannelRec> channels_;
    TAuthorizeForm* authorizeForm_;
    TformAbout* aboutForm_;
    TformOptions* optionsForm_;
    TformException* exceptionForm_;
    std::unique_ptr<AudioEditorLink> audioLink_;
};
