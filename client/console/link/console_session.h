#pragma once
// The console's session with the service: the login loop, the rights and the
// logged-in user, the standard handling of replies, error texts, the busy
// notice and the unasked notices. It has no widgets of its own; it speaks to
// the windows through ConsoleUi.

#include <QByteArray>
#include <QObject>
#include <optional>
#include <utility>
#include <vector>

#include "console_ui.h"
#include "password_store.h"
#include "records/role_rights.h"
#include "records/user_rec.h"
#include "server_link.h"
#include "settings/ini_settings.h"
#include "time/clock_timer.h"
#include "wire/packet.h"

class ConsoleSession : public QObject {
    Q_OBJECT
public:
    ConsoleSession(ConsoleUi& ui, IniSettings& settings, PasswordStore& passwords,
                   QObject* parent = nullptr);

    ServerLink& link() { return link_; }

    // The login loop: until a login succeeds (true) or the dialog is cancelled,
    // which closes the main window (false). Called while the loop already runs, it
    // returns false at once; called while the box of a lost link is up, the loop runs
    // when that box closes. A login opens the tree's first page, one that follows a
    // lost link the page that was in view.
    bool loginToServer();
    // Logs in again with the current user and applies the rights of the reply.
    void refreshRights();

    // Sends a request with the reply time-out; the caller reads the reply.
    QByteArray request(const QByteArray& message);
    // The same with a time-out of its own: longer than the reply time-out for a reply that
    // takes long (a channel's program stopping), shorter for one that must come soon (a
    // voice-mail chunk). Its time-out (-28) is the caller's to handle; when the late reply
    // does not come within the reply time-out after it either, and no later request has been
    // sent meanwhile, the link counts as lost, as for any request. While a lost link waits
    // for the login loop, or the loop runs, nothing is sent and the reply is -28 at once.
    QByteArray request(const QByteArray& message, int64_t limitMs);
    // The standard handling: true on success; otherwise shows why.
    bool replySucceeded(const QByteArray& reply, int32_t requestCode);
    // False (after the busy notice) while a request is outstanding.
    bool readyForRequest();

    void showBusyNotice();
    // The same with a text of its own (status, beep and the 7-second stay).
    void showBusyNotice(const QString& text);
    // Status bar panel 0.
    void showStatus(const QString& text);
    // Shows the text of `code`; -28 and -39 with `reconnect` run the login loop. A time-out
    // or a stop while the box of an earlier one is up or the login loop runs shows nothing.
    void showServerError(int32_t code, bool reconnect);
    // Types 16, 48 and 64 show a box; any other type shows nothing.
    void myMessageBox(const QString& text, int type);
    // From holdBoxes on, the boxes asked for wait, in order, until showHeldBoxes shows them:
    // a command can first undo what it did and then tell why it failed. The box of a lost
    // link and those of the login loop that follows it show at once.
    void holdBoxes();
    void showHeldBoxes();

    // Request 52: the service's version text.
    std::optional<QString> requestServerVersion();

    uint32_t replyTimeout() const { return replyTimeout_; }
    void setReplyTimeout(uint32_t ms) { replyTimeout_ = ms; }

    const TUserRec& currentUser() const { return currentUser_; }
    // The service has accepted a change of the logged-in user's own record: the
    // session logs in with it from now on, and its role is the user's role.
    void setCurrentUser(const TUserRec& user);
    const packet::Rights& userRights() const { return userRights_; }
    const std::vector<TRoleRec>& userRoles() const { return userRoles_; }

    static constexpr int64_t kBusyNoticeKeepMs = 7000;
    // How often a late reply's arrival is looked for.
    static constexpr int64_t kLateReplyCheckMs = 100;

private:
    enum class Before { Nothing, HideViews };
    bool login(ConsoleUi::Reopen reopen);
    bool runLoginLoop();
    // The link is lost (a time-out, the service's stop, a refused rights refresh): shows
    // why and then, with `reconnect`, runs the login loop. One loss gives one box and one
    // loop, whatever comes in while the box is up or the loop runs: a further loss then
    // shows nothing, and one that asks for the loop while the box is up has it run once
    // the box closes.
    void linkLost(const QString& text, MsgType type, bool reconnect,
                  Before before = Before::Nothing);
    QByteArray sendLogin(const QString& login, const QString& password);
    void rememberLogin(const LoginDialogValues& v);
    void onNotice(const QByteArray& notice);
    void onMessageArrived();
    void checkLateReply();

    ConsoleUi& ui_;
    IniSettings& settings_;
    PasswordStore& passwords_;
    ServerLink link_;
    uint32_t replyTimeout_;
    int64_t busyNoticeTick_ = 0;
    bool busyNoticeShown_ = false;  // the status bar says a request is outstanding
    // A request that timed out and whose reply is still due, until the next request.
    ClockTimer lateReplyWatch_;
    int64_t lateSince_ = 0;
    // How far a lost link has been dealt with; all three are false otherwise.
    bool lossBoxUp_ = false;      // the box that tells of the loss is open
    bool loopOwed_ = false;       // the login loop runs once that box closes
    bool inLoginLoop_ = false;    // the login loop runs: the link is its own
    bool noSecretStore_ = false;  // a password could not be kept: the box stays off
    bool holdingBoxes_ = false;
    std::vector<std::pair<QString, int>> heldBoxes_;
    TUserRec currentUser_;
    packet::Rights userRights_{};
    std::vector<TRoleRec> userRoles_;
};
