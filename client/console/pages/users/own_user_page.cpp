/*
 * Shows the logged-in user's own record on labels and lets him change it through the user dialog.
 * showPage refreshes the labels and queues edit on the event loop. edit runs editOwnUser, which
 * sends the changed copy and replaces the session's user only on success, then refreshes the
 * labels again.
 */
#include "own_user_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "console_session.h"
#include "user_form.h"
#include "user_form_checks.h"
#include "users_link.h"

namespace {
// Index of the right in userRights that showPage tests.
constexpr int kViewUsers = 3;  // right
}  // namespace

bool editOwnUser(PageHost& host, TformUser& form) {
    ConsoleSession& session = host.session();
    TUserRec copy = userform::ownUserCopy(session.currentUser());
    // The request is sent only when the dialog is accepted; a cancelled dialog or a refused
    // request leaves the session's user unchanged.
    if (!form.Execute(copy, session.userRoles(), false) || !UsersLink(session).ChangeUser(copy)) {
        return false;
    }
    session.setCurrentUser(userform::acceptedOwnUser(session.currentUser(), copy));
    return true;
}

OwnUserPage::OwnUserPage(PageHost& host, QWidget* parent) : ConsolePage(host, parent) {
    formUser_ = new TformUser(host, host.MsgBoxOwner());

    auto label = [](const char* name) {
        auto* l = new QLabel;
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);  // the user's own texts, as typed
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    labLogin = label("labLogin");
    labRole = label("labRole");
    labName = label("labName");
    labNotice = label("labNotice");
    labMailNo = label("labMailNo");
    auto* btnEdit = new QPushButton(QStringLiteral("Изменить..."));
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        // While a request is outstanding, the click does nothing.
        if (this->host().session().readyForRequest()) {
            showPage();
        }
    });

    auto* box = new QGroupBox(QStringLiteral(" Данные пользователя "));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Логин:"), labLogin);
    form->addRow(QStringLiteral("Роль:"), labRole);
    form->addRow(QStringLiteral("ФИО:"), labName);
    form->addRow(QStringLiteral("Примечание:"), labNotice);
    form->addRow(QStringLiteral("Номер ящика:"), labMailNo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addStretch();
    auto* column = new QVBoxLayout;
    column->addWidget(box);
    column->addLayout(buttons);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(column);
    layout->addStretch();
}

void OwnUserPage::showRecord() {
    const TUserRec& u = host().session().currentUser();
    labLogin->setText(u.login);
    labRole->setText(u.roleName);
    // simplified drops the extra spaces left by an empty part, so a surname alone shows without
    // trailing blanks.
    labName->setText(
        QStringList({u.surname, u.firstName, u.patronymic}).join(QLatin1Char(' ')).simplified());
    labNotice->setText(u.notice);
    labMailNo->setText(u.mailNo);
}

void OwnUserPage::showPage() {
    // Without this right, the page shows its own panel here.
    if (!host().session().userRights()[kViewUsers]) {
        host().showPanel(TaskPage::OwnUser);
    }
    showRecord();
    // The dialog opens from the event loop, once whatever opened the page (the
    // login loop, the rights refresh, a click in the tree) has finished.
    QTimer::singleShot(0, this, &OwnUserPage::edit);
}

void OwnUserPage::edit() {
    // The queued call may arrive while the dialog is still open or a request is pending; in that
    // case nothing is opened.
    if (formUser_->isVisible() || !host().session().readyForRequest()) {
        return;
    }
    editOwnUser(host(), *formUser_);
    // The labels are refreshed either way and show the session's user whether or not the change
    // was accepted.
    showRecord();
}
