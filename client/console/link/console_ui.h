#pragma once
// What the console's session asks of its windows. The main window implements
// it; tests script it.

#include <QString>
#include <cstdint>

#include "message_kind.h"

// The values the login dialog shows and gives back.
struct LoginDialogValues {
    bool firstUse = true;
    QString login;
    uint16_t port = 0;
    bool keepPassword = false;
    QString host;
    QString password;
    bool canRemember = true;  // a secret store is there to keep the password in
};

class ConsoleUi {
public:
    virtual ~ConsoleUi() = default;
    // A message box with one OK button.
    virtual void messageBox(const QString& text, MsgType type) = 0;
    // Shows the login dialog; false when it was cancelled.
    virtual bool askLogin(LoginDialogValues& values) = 0;
    // Closes the main window, which ends the program.
    virtual void closeMain() = 0;
    // Hides every page with its menu item and tool bar.
    virtual void hideViews() = 0;
    // How a page is opened once the rights are applied.
    enum class Reopen {
        FirstPage,  // the tree's first page
        PageInView  // after a lost link: the page in view, or being opened, loaded again
    };
    // Rebuilds the navigation tree from the session's rights and opens a page: the tree's
    // first one, or the page in view again when the new rights still show it.
    virtual void rightsApplied(Reopen reopen) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Status bar panel 0.
    virtual void setStatusText(const QString& text) = 0;
    virtual void beep() = 0;
    // The channel list changed on the service.
    virtual void channelsChanged() = 0;
};
