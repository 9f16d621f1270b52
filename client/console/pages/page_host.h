#pragma once
// What a page of the console's main window needs of the window, and the page
// itself. The main window implements PageHost; each page under pages/<name>/
// derives from ConsolePage and is made by the window's page factory.

#include <QWidget>
#include <vector>

#include "console_settings.h"
#include "records/channel_rec.h"
#include "task_tree.h"

class AudioEditorLink;
class ConsoleSession;
class IniSettings;
class QMenu;
class QToolBar;

class PageHost {
public:
    virtual ~PageHost() = default;
    virtual ConsoleSession& session() = 0;
    // The console's settings (window, report and connection values).
    virtual IniSettings& settings() = 0;
    // The window that owns message boxes and dialogs.
    virtual QWidget* MsgBoxOwner() = 0;
    // A dialog that talks to the service while it is shown puts itself in as the
    // owner of the session's message boxes, and puts the old owner back after.
    virtual void setMsgBoxOwner(QWidget* owner) = 0;
    // The main-menu group and the tool bar of a view kind; each holds "Обновить"
    // first, and the page adds its own commands after it. Null for a kind without them.
    virtual QMenu* viewMenuGroup(TViewKind kind) = 0;
    virtual QToolBar* viewToolBar(TViewKind kind) = 0;
    // Hides every page, shows `page` and its menu group and tool bar.
    virtual void showPanel(TaskPage page) = 0;
    virtual bool isPanelVisible(TaskPage page) const = 0;
    // The link to the audio editor, through which a program editor opens a
    // prompt and receives the new file name (a PromptClient); null without one.
    virtual AudioEditorLink* audioEditorLink() { return nullptr; }
    // Panel 0 of the status bar.
    virtual void setStatusText(const QString& text) { (void)text; }
    // The main menu's "Правка", hidden unless a program editor shows it; its items belong
    // to the editors. Null when the window has none.
    virtual QMenu* editMenu() { return nullptr; }
    // Channels: the last channel list received (request 5), shared by the pages.
    virtual std::vector<TChannelRec>& Channels() = 0;
    // The report's choices, read at start and written back when the window closes.
    virtual ReportSettings& reportSettings() = 0;
};

class ConsolePage : public QWidget {
public:
    explicit ConsolePage(PageHost& host, QWidget* parent = nullptr)
        : QWidget(parent), host_(host) {}

    // The page's opener and its refresh ("Обновить"): loads what it shows and,
    // when it is hidden, shows itself through the host.
    virtual void showPage() = 0;
    // "Обновить" of the page's menu group and tool bar: the opener unless the
    // page refreshes otherwise.
    virtual void refreshPage() { showPage(); }
    // The main window is closing (stop playback and the like).
    virtual void windowClosing() {}
    // The service's notice -46: the channel list changed.
    virtual void channelsChanged() {}

protected:
    PageHost& host() { return host_; }

private:
    PageHost& host_;
};
