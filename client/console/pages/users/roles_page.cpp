/*
 * The "Роли" page: a role table filled by listpage from UsersLink's role list, plus a context menu
 * and entries in the host's view menu and toolbar that all lead to the same three handlers. Each
 * handler acts on the role that listpage::commandRecord picks from the grid and calls the service
 * through a UsersLink built on the session. Adding and deleting reload the page with showPage only
 * when the call succeeds. Setting rights fetches the role's granted rights and the full right
 * list, checks the granted ones by name, and saves only when the dialog ends with "OK".
 */
#include "roles_page.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "console_session.h"
#include "list_page.h"
#include "message_box.h"
#include "page_widgets.h"
#include "records/role_rights.h"
#include "rights_coupling.h"
#include "role_to_right_form.h"
#include "user_form_checks.h"
#include "users_link.h"

RolesPage::RolesPage(PageHost& host, QWidget* parent) : ConsolePage(host, parent) {
    gridRoleList = new QTableView;
    gridRoleList->setObjectName(QStringLiteral("gridRoleList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gridRoleList);

    popupRoleEdit = new QMenu(this);
    popupRoleEdit->setObjectName(QStringLiteral("popupRoleEdit"));
    popupRoleEdit->addAction(QStringLiteral("Добавить"), this, &RolesPage::mnuRoleAddClick);
    popupRoleEdit->addAction(QStringLiteral("Удалить"), this, &RolesPage::mnuRoleDeleteClick);
    popupRoleEdit->addAction(QStringLiteral("Назначить права"), this,
                             &RolesPage::mnuRoleSetRightClick);
    // Reloads only when the session can take a request; otherwise the menu item does nothing.
    popupRoleEdit->addAction(QStringLiteral("Обновить список"), this, [this] {
        if (this->host().session().readyForRequest()) {
            showPage();
        }
    });
    // In the page's tests, Return, Insert and Delete on the grid open setting rights, adding and
    // deleting, in this order.
    listpage::prepare(*gridRoleList, model_, popupRoleEdit,
                      {[this] { mnuRoleSetRightClick(); }, [this] { mnuRoleAddClick(); },
                       [this] { mnuRoleDeleteClick(); }});

    // One dialog is made for the page, parented to the host's message box owner, and reused for
    // each role; Execute reloads its contents on every call.
    formRoleToRight_ = new TformRoleToRight(host.MsgBoxOwner());
    addCommands();
}

void RolesPage::addCommands() {
    // The host may offer no menu or no toolbar for this view; each is filled only when it is
    // returned.
    if (QMenu* menu = host().viewMenuGroup(TViewKind::Roles)) {
        menu->addAction(QStringLiteral("Добавить..."), this, &RolesPage::mnuRoleAddClick);
        menu->addAction(QStringLiteral("Назначить права..."), this,
                        &RolesPage::mnuRoleSetRightClick);
    }
    if (QToolBar* bar = host().viewToolBar(TViewKind::Roles)) {
        using pagewidgets::Glyph;
        bar->addAction(pagewidgets::icon(Glyph::Add), QStringLiteral("Добавить роль"), this,
                       &RolesPage::mnuRoleAddClick);
        bar->addAction(pagewidgets::icon(Glyph::Delete), QStringLiteral("Удалить роль"), this,
                       &RolesPage::mnuRoleDeleteClick);
        bar->addAction(pagewidgets::icon(Glyph::Rights), QStringLiteral("Назначить права на роль"),
                       this, &RolesPage::mnuRoleSetRightClick);
    }
}

void RolesPage::showPage() {
    listpage::show(host(), TaskPage::Roles, *gridRoleList, model_,
                   UsersLink(host().session()).RequestRoleList());
}

void RolesPage::mnuRoleAddClick() {
    ConsoleSession& session = host().session();
    if (!session.readyForRequest()) {
        return;
    }
    // Input is held to rolerec::kNameChars characters; an empty result means the input dialog was
    // cancelled.
    const auto typed =
        pagewidgets::askText(host().MsgBoxOwner(), QStringLiteral("Добавить роль"),
                             QStringLiteral("Введите имя новой роли:"), rolerec::kNameChars);
    if (!typed) {
        return;
    }
    // Trimmed before it is checked and sent, so "  Диспетчеры  " is added as "Диспетчеры".
    const QString name = typed->trimmed();
    if (const auto problem = userform::roleNameProblem(name)) {
        session.myMessageBox(*problem, static_cast<int>(MsgType::Error));
        return;
    }
    // If roleNameProblem lets an empty name through, nothing is sent. The list is reloaded only
    // when AddRole succeeds.
    if (!name.isEmpty() && UsersLink(session).AddRole(name)) {
        showPage();
    }
}

void RolesPage::mnuRoleDeleteClick() {
    ConsoleSession& session = host().session();
    // With no record to act on, the handler stops without asking anything.
    const auto role = listpage::commandRecord(session, *gridRoleList, model_);
    if (!role) {
        return;
    }
    const QString name = role->name;
    if (!ui::askYesNo(host().MsgBoxOwner(), QStringLiteral("Удаление роли"),
                      userform::deleteRoleQuestion(name), false)) {
        return;
    }
    // Only a successful delete reloads the list; when the service refuses, the grid stays as it
    // was.
    if (UsersLink(session).DeleteRole(name)) {
        showPage();
    }
}

void RolesPage::mnuRoleSetRightClick() {
    ConsoleSession& session = host().session();
    const auto role = listpage::commandRecord(session, *gridRoleList, model_);
    if (!role) {
        return;
    }
    UsersLink link(session);
    // Both requests must succeed before the dialog opens; if either fails, the handler stops and
    // nothing is shown.
    const auto granted = link.RequestRoleRights(role->code);
    if (!granted) {
        return;
    }
    auto rights = link.RequestRightList();
    if (!rights) {
        return;
    }
    // Rights are checked by matching names, not codes, so a right named in the role's list is
    // checked even if the role's record carries another code.
    rightsedit::markGranted(*rights, *granted);
    if (formRoleToRight_->Execute(role->name, *rights)) {
        // The whole list with its checked flags is sent, and the result is not looked at here. The
        // page is not reloaded after saving.
        link.SaveRoleRights(role->code, *rights);
    }
}
