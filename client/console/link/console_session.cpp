/*
 * Drives one ServerLink for the console. login() guards against re-entry and runs runLoginLoop,
 * which repeats dialog, connection test, open and login request until success or cancel, then
 * stores the user, rights and caption. request() refuses to send while a loss is pending and,
 * after a time-out with the reply still due, arms lateReplyWatch_ so checkLateReply can declare
 * the link lost. Every loss goes through linkLost, whose flags lossBoxUp_, loopOwed_ and
 * inLoginLoop_ turn one loss into one box and one login loop. myMessageBox filters boxes by type
 * and can hold them until showHeldBoxes.
 */
#include "console_session.h"

#include <utility>

#include "console_settings.h"
#include "look.h"
#include "options.h"
#include "server_errors.h"
#include "server_reply.h"
#include "time/clock.h"
#include "wire/codes.h"

ConsoleSession::ConsoleSession(ConsoleUi& ui, IniSettings& settings, PasswordStore& passwords,
                               QObject* parent)
    : QObject(parent),
      ui_(ui),
      settings_(settings),
      passwords_(passwords),
      replyTimeout_(options::kDefaultReplyTimeoutMs),
      lateReplyWatch_(kLateReplyCheckMs, [this] { checkLateReply(); }) {
    connect(&link_, &ServerLink::noticeReceived, this, &ConsoleSession::onNotice);
    connect(&link_, &ServerLink::messageArrived, this, &ConsoleSession::onMessageArrived);
}

bool ConsoleSession::loginToServer() {
    return login(ConsoleUi::Reopen::FirstPage);
}

bool ConsoleSession::login(ConsoleUi::Reopen reopen) {
    // A call from inside the running loop, e.g. through linkLost during the loop's own request,
    // returns false and leaves the loop alone.
    if (inLoginLoop_) {
        return false;  // the loop under way goes on
    }
    // The wish is recorded; linkLost runs the loop itself after its box closes.
    if (lossBoxUp_) {
        loopOwed_ = true;
        return false;
    }
    inLoginLoop_ = true;
    lateReplyWatch_.stop();  // the link is opened anew
    const bool loggedIn = runLoginLoop();
    inLoginLoop_ = false;
    if (!loggedIn) {
        ui_.closeMain();
        return false;
    }
    // FirstPage when called from loginToServer, PageInView when linkLost runs it after a loss.
    ui_.rightsApplied(reopen);
    return true;
}

bool ConsoleSession::runLoginLoop() {
    const LoginSettings stored = readLoginSettings(settings_);
    LoginDialogValues v;
    v.firstUse = stored.firstUse;
    v.host = stored.host;
    v.port = stored.port;
    v.login = stored.login;
    v.keepPassword = stored.keepPassword;
    // A server on first use gets the default superuser password; otherwise a kept password is
    // read, empty if the store has none.
    if (isServerFirstUse(settings_)) {
        v.password = superuser::kDefaultPassword;
    } else if (v.keepPassword) {
        v.password = passwords_.read().value_or(QString());
    }

    for (;;) {
        // Closed at the top of every pass, so each attempt starts from a fresh link and a failed
        // one leaves nothing open.
        link_.close();
        // Clears the flag and says whether the status bar still shows a busy notice.
        if (std::exchange(busyNoticeShown_, false)) {
            ui_.setStatusText(QString());  // no request is outstanding while the dialog is up
        }
        // After one failed store write the remember option stays off for the rest of the session.
        v.canRemember = !noSecretStore_;
        if (!ui_.askLogin(v)) {
            return false;
        }
        // Either failure shows the connect error and the dialog comes again.
        if (!ServerLink::testConnection(v.host, v.port, replyTimeout_) ||
            !link_.open(v.host, v.port, replyTimeout_)) {
            myMessageBox(servererrors::kConnectFailed, static_cast<int>(MsgType::Error));
            continue;
        }
        const QByteArray reply = sendLogin(v.login, v.password);
        // When no login can be read and the reply is no error packet either, the dialog simply
        // comes again without a box.
        if (const auto ok = serverreply::readLogin(reply)) {
            rememberLogin(v);
            currentUser_ = ok->user;
            // The service leaves the password out of the user record; the rights
            // refresh logs in again with the one typed here.
            currentUser_.password = v.password;
            userRights_ = ok->rights;
            // A one-element list built from the user's own role name and code.
            userRoles_ = {TRoleRec{0, currentUser_.roleName, currentUser_.roleCode}};
            ui_.setCaption(QStringLiteral("Автосекретарь ") + look::versionText(true) +
                           QStringLiteral(" [") + currentUser_.login + QStringLiteral("]"));
            return true;
        }
        if (packet::kind(reply) == packet::kKindError) {
            // The loop's own failure, a time-out too: shown, and the dialog comes again.
            myMessageBox(servererrors::text(packet::code(reply)), static_cast<int>(MsgType::Error));
        }
    }
}

void ConsoleSession::rememberLogin(const LoginDialogValues& v) {
    bool keep = v.keepPassword;
    if (keep && !passwords_.write(v.password)) {
        keep = false;
        noSecretStore_ = true;
        myMessageBox(QStringLiteral("Пароль не запомнен: на этом компьютере нет хранилища "
                                    "паролей."),
                     static_cast<int>(MsgType::Information));
    }
    if (!keep) {
        passwords_.remove();
    }
    // Saves the effective keep value, not necessarily what was ticked.
    if (const wholefile::Result saved =
            writeLoginSettings(settings_, v.host, v.port, v.login, keep);
        !saved) {
        myMessageBox(settingsNotSavedText(settings_.fileName(), saved.error),
                     static_cast<int>(MsgType::Error));
    }
}

void ConsoleSession::setCurrentUser(const TUserRec& user) {
    currentUser_ = user;
    userRoles_ = {TRoleRec{0, currentUser_.roleName, currentUser_.roleCode}};
}

QByteArray ConsoleSession::sendLogin(const QString& login, const QString& password) {
    return link_.sendAndWait(serverreply::loginRequest(login, password), replyTimeout_);
}

void ConsoleSession::refreshRights() {
    // While a request is outstanding only the busy notice shows and the old rights stay.
    if (!readyForRequest()) {
        return;
    }
    QByteArray reply = sendLogin(currentUser_.login, currentUser_.password);
    // Any error reply, a time-out too, is a lost link with reconnect; HideViews makes linkLost
    // hide the views and rerun loginToServer.
    if (packet::kind(reply) == packet::kKindError) {
        // A successful login loop applies its own rights.
        linkLost(servererrors::text(packet::code(reply)), MsgType::Error, true, Before::HideViews);
        return;
    }
    if (const auto ok = serverreply::readLogin(reply)) {
        userRights_ = ok->rights;
        // Views are hidden before the tree is rebuilt and opened at its first page.
        ui_.hideViews();
        ui_.rightsApplied(ConsoleUi::Reopen::FirstPage);
    }
}

QByteArray ConsoleSession::request(const QByteArray& message) {
    return request(message, replyTimeout_);
}

QByteArray ConsoleSession::request(const QByteArray& message, int64_t limitMs) {
    // Returns a time-out packet without touching the link.
    if (inLoginLoop_ || loopOwed_) {
        // The link is about to be opened anew: nothing more is sent on it, and no wait
        // keeps the box or the login dialog from closing.
        return packet::makeError(errTimeout);
    }
    // From here this request's own wait tells whether the service still answers.
    lateReplyWatch_.stop();
    QByteArray reply = link_.sendAndWait(message, limitMs);
    // The watch is armed only for a time-out whose reply is still due; lateSince_ marks when it
    // began.
    if (packet::kind(reply) == packet::kKindError && packet::code(reply) == errTimeout &&
        !link_.replyReady()) {
        lateSince_ = appClock().elapsedMs();
        lateReplyWatch_.start();
    }
    return reply;
}

void ConsoleSession::checkLateReply() {
    if (link_.replyReady()) {
        lateReplyWatch_.stop();
    } else if (appClock().elapsedMs() - lateSince_ > replyTimeout_) {
        lateReplyWatch_.stop();
        showServerError(errTimeout, true);
    }
}

bool ConsoleSession::replySucceeded(const QByteArray& reply, int32_t requestCode) {
    // Unconfirmed shows a box and keeps the link; Error goes through showServerError with
    // reconnect.
    switch (serverreply::classify(reply, requestCode)) {
        case serverreply::Outcome::Success:
            return true;
        case serverreply::Outcome::Unconfirmed:
            myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                         static_cast<int>(MsgType::Error));
            return false;
        case serverreply::Outcome::Error:
            showServerError(packet::code(reply), true);
            return false;
    }
    return false;
}

bool ConsoleSession::readyForRequest() {
    if (link_.replyReady()) {
        return true;
    }
    showBusyNotice();
    return false;
}

void ConsoleSession::showBusyNotice() {
    showBusyNotice(servererrors::kBusy);
}

void ConsoleSession::showBusyNotice(const QString& text) {
    ui_.setStatusText(text);
    // Starts the keep period after which onMessageArrived clears the status: a notice at 1000 ms
    // survives a message at 5000 ms but not one at 9000 ms.
    busyNoticeTick_ = appClock().elapsedMs();
    busyNoticeShown_ = true;
    ui_.beep();
}

void ConsoleSession::showStatus(const QString& text) {
    ui_.setStatusText(text);
    // A plain status text is not a busy notice, so the login loop leaves it.
    busyNoticeShown_ = false;
}

void ConsoleSession::showServerError(int32_t code, bool reconnect) {
    // Only a time-out and the service's stop count as a lost link; any other code is a plain error
    // box.
    if (code == errTimeout || code == ntfServerStopped) {
        linkLost(servererrors::text(code), MsgType::Error, reconnect);
    } else {
        myMessageBox(servererrors::text(code), static_cast<int>(MsgType::Error));
    }
}

void ConsoleSession::linkLost(const QString& text, MsgType type, bool reconnect, Before before) {
    if (inLoginLoop_) {
        return;  // the loop under way opens the link anew
    }
    if (lossBoxUp_) {
        // A further loss while the box is up shows nothing; it only adds its reconnect wish.
        loopOwed_ = loopOwed_ || reconnect;
        return;
    }
    lossBoxUp_ = true;
    // Set before the box shows, so request() sends nothing while the box is up and a loop is due.
    loopOwed_ = reconnect;
    myMessageBox(text, static_cast<int>(type));
    lossBoxUp_ = false;
    // Cleared before the loop runs so request() works again once it is over.
    if (!std::exchange(loopOwed_, false)) {
        return;
    }
    if (before == Before::HideViews) {
        ui_.hideViews();
        loginToServer();
        return;
    }
    login(ConsoleUi::Reopen::PageInView);
}

void ConsoleSession::myMessageBox(const QString& text, int type) {
    // Types with an empty caption show nothing.
    if (msgCaption(type).isEmpty()) {
        return;
    }
    // Holding never applies to the loss box or to boxes of the login loop.
    if (holdingBoxes_ && !lossBoxUp_ && !inLoginLoop_) {
        heldBoxes_.emplace_back(text, type);
        return;
    }
    ui_.messageBox(text, static_cast<MsgType>(type));
}

void ConsoleSession::holdBoxes() {
    holdingBoxes_ = true;
}

void ConsoleSession::showHeldBoxes() {
    holdingBoxes_ = false;
    // The list is emptied and holding is off before replay, so the boxes show instead of being
    // held again.
    for (const auto& [text, type] : std::exchange(heldBoxes_, {})) {
        myMessageBox(text, type);
    }
}

std::optional<QString> ConsoleSession::requestServerVersion() {
    const QByteArray reply = request(serverreply::versionRequest());
    if (!replySucceeded(reply, rqSendServerVer)) {
        return std::nullopt;
    }
    const auto text = serverreply::readVersion(reply);
    // A successful reply without a readable version gives the unconfirmed box and nullopt.
    if (!text) {
        myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                     static_cast<int>(MsgType::Error));
    }
    return text;
}

void ConsoleSession::onNotice(const QByteArray& notice) {
    switch (packet::code(notice)) {
        case ntfServerStopped:
            linkLost(servererrors::kServerStopped, MsgType::Warning, true);
            break;
        case ntfChannelError:
            myMessageBox(servererrors::channelErrorText(notice), static_cast<int>(MsgType::Error));
            break;
        case ntfRightsChanged:
            myMessageBox(servererrors::kRightsChanged, static_cast<int>(MsgType::Information));
            // The box comes first, then the login that fetches the new rights.
            refreshRights();
            break;
        case ntfChannelsChanged:
            ui_.channelsChanged();
            break;
        default:
            break;
    }
}

void ConsoleSession::onMessageArrived() {
    // Clears the status text whenever more than kBusyNoticeKeepMs has passed since the last busy
    // notice, whatever the flag says.
    if (appClock().elapsedMs() - busyNoticeTick_ > kBusyNoticeKeepMs) {
        ui_.setStatusText(QString());
        busyNoticeShown_ = false;
    }
}
