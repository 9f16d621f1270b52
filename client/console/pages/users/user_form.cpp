/*
 * The user dialog holds login, two password fields, the three name fields, the notice, an active
 * flag, one role from a list, and a voicemail group with maximum length, box number and box
 * password. Execute loads a TUserRec into the fields, makes the dialog the owner of message boxes
 * while it runs, and writes the fields back into the record only after "ОК". "ОК" first passes
 * values() to userform::check; any problem it returns is shown and keeps the dialog open. With
 * `full` false, the active flag, role, length, box number and its check button are disabled. The
 * check button asks the service whether a box number is free, except for the user's own stored
 * number.
 */
#include "user_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "console_session.h"
#include "page_host.h"
#include "users_link.h"
#include "widgets/field_width.h"

namespace {

// setMaxLength keeps typing within the record's field size.
QLineEdit* textEdit(const char* name, int maxChars) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxChars);
    widgets::showLongestValue(*e);
    return e;
}

QLineEdit* passwordEdit(const char* name, int maxChars) {
    QLineEdit* e = textEdit(name, maxChars);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// The pattern allows only zero to maxChars digits: with 4, "1234" and "" pass while "12a" and
// "12345" are refused. The validator is parented to the edit and goes with it.
QLineEdit* digitsEdit(QLineEdit* e, int maxChars) {
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxChars)), e));
    return e;
}

// Only the time-of-day part of the stored value is shown in the time editor.
QTime timeOf(tdt::TDateTime value) {
    return tdt::wallClock(value).time;
}

// Turns the edited time back into a TDateTime by dividing the milliseconds since midnight by
// tdt::kMsPerDay.
tdt::TDateTime valueOf(const QTime& time) {
    return time.msecsSinceStartOfDay() / tdt::kMsPerDay;
}

}  // namespace

TformUser::TformUser(PageHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    using namespace userrec;
    setWindowTitle(QStringLiteral("Пользователь"));
    setObjectName(QStringLiteral("formUser"));

    edLogin = textEdit("edLogin", kLoginChars);
    edPassword = passwordEdit("edPassword", kPasswordChars);
    edPassword2 = passwordEdit("edPassword2", kPasswordChars);
    edFam = textEdit("edFam", kNameChars);
    edIm = textEdit("edIm", kNameChars);
    edOt = textEdit("edOt", kNameChars);
    edNotice = textEdit("edNotice", kNoticeChars);
    cbActive = new QCheckBox(QStringLiteral("Активный"));
    cbActive->setObjectName(QStringLiteral("cbActive"));
    lbRoles = new QListWidget;
    lbRoles->setObjectName(QStringLiteral("lbRoles"));
    lbRoles->setSelectionMode(QAbstractItemView::SingleSelection);
    edMaxLen = new QTimeEdit;
    edMaxLen->setObjectName(QStringLiteral("edMaxLen"));
    // "H" shows the hours without a leading zero, e.g. "0:05:00".
    edMaxLen->setDisplayFormat(QStringLiteral("H:mm:ss"));
    edMailNo = digitsEdit(textEdit("edMailNo", kMailNoChars), kMailNoChars);
    edMailNo->setToolTip(QStringLiteral("Номер ящика голосовой почты должен быть уникальным"));
    btnCheckMailNo = new QToolButton;
    btnCheckMailNo->setObjectName(QStringLiteral("btnCheckMailNo"));
    btnCheckMailNo->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnCheckMailNo->setToolTip(QStringLiteral("Проверить номер ящика на уникальность"));
    edMailPass = digitsEdit(passwordEdit("edMailPass", kMailPasswordChars), kMailPasswordChars);
    edMailPass2 = digitsEdit(passwordEdit("edMailPass2", kMailPasswordChars), kMailPasswordChars);
    btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // One column of the user's data; below it the role list, as wide as the names (a role's
    // name is shorter), and the notice (the longest field) under its label across the group,
    // so that the dialog fits a small screen.
    auto* userBox = new QGroupBox(QStringLiteral(" Данные пользователя "));
    auto* userGrid = new QGridLayout(userBox);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Логин:", edLogin}, {"Пароль:", edPassword}, {"Подтверждение пароля:", edPassword2},
        {"Фамилия:", edFam}, {"Имя:", edIm},          {"Отчество:", edOt},
    };
    int row = 0;
    // The rows go in the order of `rows`, so each label sits beside the edit it is a buddy of.
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setBuddy(edit);
        userGrid->addWidget(label, row, 0);
        userGrid->addWidget(edit, row, 1);
        ++row;
    }
    // The check box sits under the edits in column 1 and has no label.
    userGrid->addWidget(cbActive, row++, 1);
    auto* roleLabel = new QLabel(QStringLiteral("Роль:"));
    roleLabel->setBuddy(lbRoles);
    userGrid->addWidget(roleLabel, row, 0, Qt::AlignTop);
    userGrid->addWidget(lbRoles, row++, 1);
    auto* noticeLabel = new QLabel(QStringLiteral("Примечание:"));
    noticeLabel->setBuddy(edNotice);
    // The notice label and the notice field each span both columns.
    userGrid->addWidget(noticeLabel, row++, 0, 1, 2);
    userGrid->addWidget(edNotice, row, 0, 1, 2);

    auto* mailBox = new QGroupBox(QStringLiteral(" Голосовые сообщения "));
    auto* mailGrid = new QGridLayout(mailBox);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(edMailNo);
    numberRow->addWidget(btnCheckMailNo);
    mailGrid->addWidget(new QLabel(QStringLiteral("Макс. длина:")), 0, 0);
    mailGrid->addWidget(edMaxLen, 0, 1);
    mailGrid->addWidget(new QLabel(QStringLiteral("Номер ящика:")), 1, 0);
    mailGrid->addLayout(numberRow, 1, 1);
    mailGrid->addWidget(new QLabel(QStringLiteral("Пароль:")), 0, 2);
    mailGrid->addWidget(edMailPass, 0, 3);
    mailGrid->addWidget(new QLabel(QStringLiteral("Подтвер. пароля:")), 1, 2);
    mailGrid->addWidget(edMailPass2, 1, 3);
    // Columns 1 and 3 take the extra width, so the editors grow and the labels keep their size.
    mailGrid->setColumnStretch(1, 1);
    mailGrid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(userBox);
    layout->addWidget(mailBox);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TformUser::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCheckMailNo, &QToolButton::clicked, this, &TformUser::btnCheckMailNoClick);
}

bool TformUser::Execute(TUserRec& user, const std::vector<TRoleRec>& roles, bool full) {
    load(user, roles, full);
    QWidget* owner = host_.MsgBoxOwner();
    // While the dialog runs it owns the message boxes. The previous owner is restored afterwards,
    // whatever the result.
    host_.setMsgBoxOwner(this);
    const bool ok = exec() == QDialog::Accepted;
    host_.setMsgBoxOwner(owner);
    if (ok) {
        store(user);
    }
    return ok;
}

void TformUser::load(const TUserRec& user, const std::vector<TRoleRec>& roles, bool full) {
    // The record as loaded is kept for values() and for the mailbox-number check.
    original_ = user;
    roles_ = roles;
    full_ = full;
    edLogin->setText(user.login);
    // The service never sends a password: the fields start empty.
    for (QLineEdit* e : {edPassword, edPassword2, edMailPass, edMailPass2}) {
        e->clear();
    }
    edFam->setText(user.surname);
    edIm->setText(user.firstName);
    edOt->setText(user.patronymic);
    edNotice->setText(user.notice);
    cbActive->setChecked(user.active);
    edMaxLen->setTime(timeOf(user.maxLength));
    edMailNo->setText(user.mailNo);

    // The login can be edited only when it starts empty.
    edLogin->setEnabled(user.login.isEmpty());
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbActive, lbRoles, edMaxLen, edMailNo, btnCheckMailNo}) {
        w->setEnabled(full);
    }
    lbRoles->clear();
    for (const TRoleRec& r : roles) {
        lbRoles->addItem(r.name);
    }
    // The search runs from the end, so if two roles share a name the last one is chosen. With no
    // match, no row is current.
    for (int i = lbRoles->count() - 1; i >= 0; --i) {
        if (lbRoles->item(i)->text() == user.roleName) {
            lbRoles->setCurrentRow(i);
            break;
        }
    }
    (edLogin->isEnabled() ? edLogin : edPassword)->setFocus();
}

userform::Values TformUser::values() const {
    userform::Values v;
    v.login = edLogin->text();
    v.password = edPassword->text();
    v.password2 = edPassword2->text();
    // An invalid time leaves maxLength at the default of Values.
    if (edMaxLen->time().isValid()) {
        v.maxLength = valueOf(edMaxLen->time());
    }
    v.mailNo = edMailNo->text();
    v.mailPassword = edMailPass->text();
    v.mailPassword2 = edMailPass2->text();
    // A role counts as chosen only when there is a current row and its item is also selected.
    v.roleChosen = lbRoles->currentRow() >= 0 && lbRoles->currentItem()->isSelected();
    v.passwordStored = userform::passwordStored(original_);
    v.mailPasswordStored = userform::mailPasswordStored(original_);
    // The mailbox fields are checked when the form is full or the user already has a box number.
    v.mailboxAsked = full_ || !original_.mailNo.isEmpty();
    return v;
}

void TformUser::store(TUserRec& user) const {
    // Only the login is trimmed; every other text is stored as typed.
    user.login = edLogin->text().trimmed();
    user.password = edPassword->text();
    user.surname = edFam->text();
    user.firstName = edIm->text();
    user.patronymic = edOt->text();
    user.notice = edNotice->text();
    user.mailNo = edMailNo->text();
    user.mailPassword = edMailPass->text();
    user.active = cbActive->isChecked();
    // The current row indexes roles_, since the list was filled from roles_ in the same order.
    const TRoleRec& role = roles_[static_cast<size_t>(lbRoles->currentRow())];
    user.roleName = role.name;
    user.roleCode = role.code;
    user.maxLength = valueOf(edMaxLen->time());
}

void TformUser::ShowMsg(const QString& text, MsgType type) {
    host_.session().myMessageBox(text, static_cast<int>(type));
}

void TformUser::btnOKClick() {
    if (const auto problem = userform::check(values())) {
        ShowMsg(*problem, MsgType::Error);
        return;
    }
    accept();
}

void TformUser::btnCheckMailNoClick() {
    const QString number = edMailNo->text().trimmed();
    // An empty number is refused before any request is made.
    if (number.isEmpty()) {
        ShowMsg(QStringLiteral("Не указан номер ящика!"), MsgType::Error);
        return;
    }
    std::optional<bool> free;
    // The trimmed text is compared with the number stored for the user, so the user's own number
    // needs no request.
    if (number == original_.mailNo) {
        free = true;  // the user's own number is free for him
    } else {
        ConsoleSession& session = host_.session();
        // If the session cannot take a request, the handler returns without showing anything.
        if (!session.readyForRequest()) {
            return;
        }
        free = UsersLink(session).CheckMailboxNumber(number);
    }
    // An empty result, such as a failed request, shows no message.
    if (free) {
        ShowMsg(*free ? QStringLiteral("Указанный номер ящика свободен")
                      : QStringLiteral("Указанный номер ящика уже используется"),
                MsgType::Information);
    }
}
