/*
 * Builds the users page: a table bound to model_, a context menu, the view's main-menu and
 * tool-bar commands, and one TformUser dialog shared by adding and changing. showPage loads the
 * list through UsersLink and listpage::show. Each command first finds its target in the grid or
 * checks that the session is ready. It then runs the dialog or a yes/no question and sends the
 * request. The grid is reloaded only when the service accepts, so it shows what the service holds.
 */
#include "users_page.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "console_session.h"
#include "list_page.h"
#include "message_box.h"
#include "own_user_page.h"
#include "page_widgets.h"
#include "user_form.h"
#include "user_form_checks.h"
#include "users_link.h"

namespace {
// Indexes into session.userRights(): without right 4 but with right 5, changing one's own row
// takes the limited editOwnUser path.
constexpr int kEditUsers = 4;  // rights
constexpr int kEditOwn = 5;
}  // namespace

UsersPage::UsersPage(PageHost& host, QWidget* parent) : ConsolePage(host, parent) {
    gridUserList = new QTableView;
    gridUserList->setObjectName(QStringLiteral("gridUserList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gridUserList);

    popupUser = new QMenu(this);
    popupUser->setObjectName(QStringLiteral("popupUser"));
    popupUser->addAction(QStringLiteral("Добавить"), this, &UsersPage::mnuUserAddClick);
    popupUser->addAction(QStringLiteral("Удалить"), this, &UsersPage::mnuUserDeleteClick);
    popupUser->addAction(QStringLiteral("Свойства"), this, &UsersPage::mnuUserEditClick);
    // The refresh item reloads only when readyForRequest allows a request at that moment;
    // otherwise it does nothing.
    popupUser->addAction(QStringLiteral("Обновить список"), this, [this] {
        if (this->host().session().readyForRequest()) {
            showPage();
        }
    });
    // The three callbacks are, in order, change, add and delete; the page tests reach them with
    // Return or a double click, Insert and Delete.
    listpage::prepare(*gridUserList, model_, popupUser,
                      {[this] { mnuUserEditClick(); }, [this] { mnuUserAddClick(); },
                       [this] { mnuUserDeleteClick(); }});

    // The dialog is parented to the host's message-box owner, not the page, and the same instance
    // serves every add and change.
    formUser_ = new TformUser(host, host.MsgBoxOwner());
    addCommands();
}

void UsersPage::addCommands() {
    if (QMenu* menu = host().viewMenuGroup(TViewKind::Users)) {
        menu->addAction(QStringLiteral("Добавить..."), this, &UsersPage::mnuUserAddClick);
        menu->addAction(QStringLiteral("Свойства..."), this, &UsersPage::mnuUserEditClick);
    }
    if (QToolBar* bar = host().viewToolBar(TViewKind::Users)) {
        using pagewidgets::Glyph;
        bar->addAction(pagewidgets::icon(Glyph::Add), QStringLiteral("Добавить пользователя"), this,
                       &UsersPage::mnuUserAddClick);
        bar->addAction(pagewidgets::icon(Glyph::Delete), QStringLiteral("Удалить пользователя"),
                       this, &UsersPage::mnuUserDeleteClick);
        bar->addAction(pagewidgets::icon(Glyph::Properties),
                       QStringLiteral("Свойства пользователя"), this, &UsersPage::mnuUserEditClick);
    }
}

void UsersPage::showPage() {
    listpage::show(host(), TaskPage::Users, *gridUserList, model_,
                   UsersLink(host().session()).RequestUserList());
}

void UsersPage::mnuUserEditClick() {
    ConsoleSession& session = host().session();
    const auto row = listpage::commandRecord(session, *gridUserList, model_);
    if (!row) {
        return;
    }
    const auto& rights = session.userRights();
    // Worked case: with rights 3, 5 and 6, so no 4, the user's own row opens the limited dialog.
    // Any other row opens the full dialog, and the service may still refuse the change.
    if (!rights[kEditUsers] && rights[kEditOwn] && row->login == session.currentUser().login) {
        // The grid shows the change the service accepted.
        if (editOwnUser(host(), *formUser_)) {
            showPage();
        }
        return;
    }
    TUserRec user = *row;
    UsersLink link(session);
    // Roles are fetched on every change, so the dialog lists what the service holds now; if the
    // fetch fails, the change stops before the dialog opens.
    const auto roles = link.RequestRoleList();
    if (!roles) {
        return;
    }
    // A cancelled dialog and a refused change both return here, leaving the grid and the session
    // as they were.
    if (!formUser_->Execute(user, *roles, true) || !link.ChangeUser(user)) {
        return;
    }
    if (user.login == session.currentUser().login) {
        // His own record, changed in full: the session logs in with what the service now holds.
        session.setCurrentUser(userform::acceptedOwnUser(session.currentUser(), user));
    }
    showPage();
}

void UsersPage::mnuUserAddClick() {
    ConsoleSession& session = host().session();
    // Add has no grid row to look up, so it checks readiness itself; change and delete hand the
    // session to commandRecord instead.
    if (!session.readyForRequest()) {
        return;
    }
    UsersLink link(session);
    // newUser supplies the new user's defaults; the page test sees five minutes as the time limit
    // and the active box checked.
    TUserRec user = userform::newUser();
    const auto roles = link.RequestRoleList();
    if (!roles || !formUser_->Execute(user, *roles, true) || !link.AddUser(user)) {
        return;
    }
    showPage();
}

void UsersPage::mnuUserDeleteClick() {
    ConsoleSession& session = host().session();
    const auto row = listpage::commandRecord(session, *gridUserList, model_);
    if (!row) {
        return;
    }
    const QString login = row->login;
    if (!ui::askYesNo(host().MsgBoxOwner(), QStringLiteral("Удаление пользователя"),
                      userform::deleteUserQuestion(login), false)) {
        return;
    }
    // Only an accepted delete reloads the grid; after a refusal the row stays where it was.
    if (UsersLink(session).DeleteUser(login)) {
        showPage();
    }
}
