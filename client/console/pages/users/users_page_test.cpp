// The page "Пользователи" in the main window against the real service: adding,
// changing and deleting users through the grid and the user dialog, the
// dialog's checks and mailbox check, and the service's protections answered
// with their messages.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "authorize_form.h"
#include "options.h"
#include "user_form.h"
#include "users_gui_test_util.h"
#include "users_page.h"
#include "widgets/shown_text_test_util.h"

namespace {

using namespace userstest;

// The page the form holds for TaskPage::Users, cast to UsersPage; null when that page is not a
// UsersPage.
UsersPage* usersPage(TMainForm& form) {
    return dynamic_cast<UsersPage*>(form.page(TaskPage::Users));
}

// Makes the row of `login` current; false when the grid has none.
bool selectLogin(UsersPage* page, const QString& login) {
    // Grid row i is taken to be the model's record i, so the search runs over the records and sets
    // the grid's index by position.
    const auto& users = page->model().records();
    for (size_t i = 0; i < users.size(); ++i) {
        if (users[i].login == login) {
            page->grid()->setCurrentIndex(page->grid()->model()->index(static_cast<int>(i), 0));
            return true;
        }
    }
    return false;
}

void chooseRole(TformUser* f, const QString& name) {
    // The role has to appear in lbRoles with exactly this text; otherwise the ASSERT ends this
    // helper, which only returns from the helper, not from the test.
    auto* roles = child<QListWidget>(f, "lbRoles");
    const auto items = roles->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << name.toStdString();
    roles->setCurrentItem(items.first());
}

void setText(TformUser* f, const char* edit, const QString& text) {
    child<QLineEdit>(f, edit)->setText(text);
}

// The superuser has no mailbox, and the dialog asks for one.
void giveMailbox(TformUser* f) {
    // The superuser's record has no mailbox, so any handler that presses OK on his row fills in a
    // number and two matching passwords to get past the dialog's checks.
    setText(f, "edMailNo", QStringLiteral("900"));
    setText(f, "edMailPass", QStringLiteral("11"));
    setText(f, "edMailPass2", QStringLiteral("11"));
}

QString lastBox(guitest::ModalUser& user) {
    // Empty when the modal user has not met any message box since its list was last cleared.
    return user.boxes().isEmpty() ? QString() : user.boxes().last();
}

struct UsersConsole : ::testing::Test {
    guitest::ConsoleFixture console;
    std::unique_ptr<Admin> admin;
    TRoleRec operators;
    UsersPage* page = nullptr;

    // Each test starts with the console logged in, and a second connection as the superuser. That
    // connection adds the role "Операторы" with rights 1, 3 and 12 and the user PETROV in it with
    // mailbox 102. The users page is then opened from the tree.
    void SetUp() override {
        ASSERT_TRUE(console.logIn());
        admin = std::make_unique<Admin>(console.service().port());
        // The code stays zero until addRole returns the one the service gave; person() later
        // copies both the name and this code into new users.
        operators = {0, QStringLiteral("Операторы"), 0};
        operators.code = admin->addRole(operators.name, {1, 3, 12});
        admin->addUser(person("PETROV", "pw", operators, "Петров", "102"));
        ASSERT_TRUE(openPage(console.form(), QStringLiteral("Пользователи")));
        page = usersPage(console.form());
        ASSERT_TRUE(page);
    }
};

TEST_F(UsersConsole, AddChangeAndDeleteAUser) {
    EXPECT_EQ(console.form().currentPage(), TaskPage::Users);
    // Two rows: the superuser and PETROV.
    ASSERT_EQ(page->model().records().size(), 2u);

    // Insert in the grid adds: an empty dialog with the service's roles.
    bool shown = false;
    // The handler acts once the dialog is shown: it checks a new user's defaults, fills every
    // field, picks the role and presses OK from its own timer.
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        shown = true;
        EXPECT_TRUE(child<QLineEdit>(f, "edLogin")->isEnabled());
        for (const char* e : {"edPassword", "edPassword2", "edMailPass", "edMailPass2"}) {
            EXPECT_EQ(child<QLineEdit>(f, e)->echoMode(), QLineEdit::Password) << e;
        }
        EXPECT_EQ(child<QTimeEdit>(f, "edMaxLen")->time(), QTime(0, 5, 0));
        EXPECT_TRUE(child<QCheckBox>(f, "cbActive")->isChecked());
        setText(f, "edLogin", QStringLiteral("ivanov"));
        setText(f, "edPassword", QStringLiteral("secret"));
        setText(f, "edPassword2", QStringLiteral("secret"));
        setText(f, "edFam", QStringLiteral("Иванов"));
        setText(f, "edIm", QStringLiteral("Иван"));
        setText(f, "edOt", QStringLiteral("Петрович"));
        setText(f, "edNotice", QStringLiteral("дежурный оператор, смена А"));
        child<QTimeEdit>(f, "edMaxLen")->setTime(QTime(0, 2, 30));
        setText(f, "edMailNo", QStringLiteral("101"));
        setText(f, "edMailPass", QStringLiteral("4321"));
        setText(f, "edMailPass2", QStringLiteral("4321"));
        chooseRole(f, QStringLiteral("Операторы"));
        guitest::saveScreen(f, QStringLiteral("user_form_new_user"));
        click(f, "btnOK");
    }));
    // Insert triggers the add command; keyClick returns only after the modal dialog has closed, so
    // shown can be checked right after.
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    ASSERT_TRUE(shown);
    const quint16 port = console.service().port();
    // The login was typed as "ivanov" and is found as "IVANOV": the service holds it in capitals.
    auto ivanov = admin->user(QStringLiteral("IVANOV"));
    ASSERT_TRUE(ivanov);
    EXPECT_EQ(ivanov->surname, QStringLiteral("Иванов"));
    EXPECT_EQ(ivanov->roleName, QStringLiteral("Операторы"));
    EXPECT_EQ(ivanov->mailNo, QStringLiteral("101"));
    EXPECT_EQ(ivanov->notice, QStringLiteral("дежурный оператор, смена А"));
    // maxLength is kept as a fraction of a day: 2 min 30 s is 150 s, so maxLength times 86400 must
    // come back to 150 within 0.01.
    EXPECT_NEAR(ivanov->maxLength * 86400.0, 150.0, 0.01);
    // A fresh connection logs in with the lowercase login and the typed password.
    EXPECT_TRUE(Admin::canLogIn(port, QStringLiteral("ivanov"), QStringLiteral("secret")));
    // The accepted add reloaded the grid to three rows.
    EXPECT_EQ(page->model().records().size(), 3u);

    // Enter changes: the login is fixed and the passwords start empty; left
    // empty, they keep the stored ones.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("IVANOV")));
    shown = false;
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        shown = true;
        // On a change the login field is disabled and shows the stored login.
        EXPECT_FALSE(child<QLineEdit>(f, "edLogin")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(f, "edLogin")->text(), QStringLiteral("IVANOV"));
        for (const char* e : {"edPassword", "edPassword2", "edMailPass", "edMailPass2"}) {
            EXPECT_TRUE(child<QLineEdit>(f, e)->text().isEmpty()) << e;
        }
        EXPECT_EQ(child<QListWidget>(f, "lbRoles")->currentItem()->text(),
                  QStringLiteral("Операторы"));
        setText(f, "edIm", QStringLiteral("Пётр"));
        click(f, "btnOK");
    }));
    // Return on the grid opens the change dialog for the current row.
    QTest::keyClick(page->grid(), Qt::Key_Return);
    ASSERT_TRUE(shown);
    ivanov = admin->user(QStringLiteral("IVANOV"));
    ASSERT_TRUE(ivanov);
    EXPECT_EQ(ivanov->firstName, QStringLiteral("Пётр"));
    // The password fields were left empty, and the old password still logs in, so the stored one
    // was kept.
    EXPECT_TRUE(Admin::canLogIn(port, QStringLiteral("ivanov"), QStringLiteral("secret")));

    // An active user is not deleted; the service's answer is shown.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("IVANOV")));
    // The question is answered Yes ahead of time, so the refusal that follows comes from the
    // service, not from the dialog.
    console.user().answerBox(QStringLiteral("Удалить пользователя \"IVANOV\"?"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(lastBox(console.user()), QStringLiteral("Нельзя удалить активного пользователя."));
    // The refused delete left him in place.
    EXPECT_TRUE(admin->user(QStringLiteral("IVANOV")));

    // Made inactive by a double click on his row, then deleted.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("IVANOV")));
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        child<QCheckBox>(f, "cbActive")->setChecked(false);
        click(f, "btnOK");
    }));
    // A click and then a double click at the centre of the current cell open the change dialog as
    // a user's double click would.
    const QPoint cell = page->grid()->visualRect(page->grid()->currentIndex()).center();
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(page->grid()->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_TRUE(admin->user(QStringLiteral("IVANOV")));
    // Unchecking the active box and pressing OK made him inactive on the service.
    EXPECT_FALSE(admin->user(QStringLiteral("IVANOV"))->active);
    ASSERT_TRUE(selectLogin(page, QStringLiteral("IVANOV")));
    guitest::saveScreen(&console.form(), QStringLiteral("users_page"));

    // "Нет" keeps him; "Да" deletes him.
    console.user().clearBoxes();
    // Only the question is shown and he stays, so this Delete was answered No.
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(console.user().boxes(),
              QStringList({QStringLiteral("Удалить пользователя \"IVANOV\"?")}));
    EXPECT_TRUE(admin->user(QStringLiteral("IVANOV")));
    console.user().answerBox(QStringLiteral("Удалить пользователя"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    // Once inactive, he is deleted, and the grid is reloaded to two rows.
    EXPECT_FALSE(admin->user(QStringLiteral("IVANOV")));
    EXPECT_EQ(page->model().records().size(), 2u);
}

// The service freezes while the page loads: one time-out box, one login, and then the page
// comes back loaded again, with what the service holds now. Logged in again as a user who
// may not see the page, the console opens his first page: the load that failed shows no
// page, and no empty list stands for the users.
TEST_F(UsersConsole, APageWhoseLoadTheLostLinkCutComesBackLoadedOrNotAtAll) {
    // Right 1 alone keeps the users page out of SIDOROV's tree, which the second case relies on.
    TRoleRec watch{0, QStringLiteral("Дежурные"), 0};
    watch.code = admin->addRole(watch.name, {1});
    admin->addUser(person("SIDOROV", "pw", watch, QStringLiteral("Сидоров")));
    ASSERT_EQ(page->model().records().size(), 2u) << "the grid holds what it had before";
    struct Case {
        const char* what;
        QString login;
        QString password;
        TaskPage shown;
    } cases[] = {
        {"the same user", "tulpo", "tulpo", TaskPage::Users},
        {"a user who may not see the page", "SIDOROV", "pw", TaskPage::ChannelList},
    };
    TMainForm& form = console.form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on the channel list, so that opening the users page is what sends the
        // request that will time out.
        ASSERT_TRUE(openPage(form, QStringLiteral("Список каналов")));
        ASSERT_EQ(form.currentPage(), TaskPage::ChannelList);
        console.user().clearBoxes();
        form.session().setReplyTimeout(400);  // the frozen service's time-out comes soon
        guitest::FrozenService frozen(console.service());
        // The service is held before the users page is opened, so the list request meets a service
        // that does not answer.
        ASSERT_TRUE(guitest::waitUntil([&] { return frozen.holding(); }));
        bool loggedInAgain = false;
        const quint16 port = console.service().port();
        // The login dialog handler releases the service first, so that the login it submits gets
        // an answer. It then restores the normal time-out and logs in as the case's user on the
        // test service's port.
        console.user().add([&](QWidget* w) {
            auto* dlg = qobject_cast<TAuthorizeForm*>(w);
            if (!dlg) {
                return false;
            }
            frozen.release();  // kill -CONT
            // A login's password check may take long on a busy machine.
            form.session().setReplyTimeout(options::kDefaultReplyTimeoutMs);
            dlg->editLogin()->setText(c.login);
            dlg->editPassword()->setText(c.password);
            dlg->findChild<QLineEdit*>(QStringLiteral("edPort"))->setText(QString::number(port));
            dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            loggedInAgain = true;
            return true;
        });
        // Opening the users page sends the list request into the frozen service. Its time-out
        // shows one box and then the login dialog, both before openPage returns.
        ASSERT_TRUE(openPage(form, QStringLiteral("Пользователи")));
        EXPECT_TRUE(loggedInAgain);
        EXPECT_EQ(console.user().boxes(),
                  QStringList({QStringLiteral("Вышло время ожидания ответа сервера.")}));
        if (c.shown == TaskPage::Users) {
            // For the same user the page has to come back by itself with three users: the
            // superuser, PETROV and SIDOROV, who was added while the grid still showed two.
            EXPECT_TRUE(guitest::waitUntil([&] {
                return form.currentPage() == TaskPage::Users && page->model().records().size() == 3;
            })) << "shown with "
                << page->model().records().size() << " users";
        } else {
            // For SIDOROV the console stays on the channel list, with its tree node current and no
            // users node in the tree.
            guitest::pump(200);  // whatever is owed to the page has run
            EXPECT_EQ(form.currentPage(), TaskPage::ChannelList);
            EXPECT_FALSE(treeTexts(form).contains(QStringLiteral("Пользователи")));
            ASSERT_TRUE(form.taskTree()->currentItem());
            EXPECT_EQ(form.taskTree()->currentItem()->text(0), QStringLiteral("Список каналов"));
        }
    }
}

// A login that looks like markup is named as typed in the question before it is deleted.
TEST_F(UsersConsole, TheDeleteQuestionNamesTheLoginAsTyped) {
    // Each login that looks like markup is added as a user and has to appear in the question
    // exactly as typed, quotes included.
    for (const QString& login : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(login.toStdString());
        admin->addUser(person(login, "pw", operators, QStringLiteral("Иванов")));
        // Opening the page again reloads the grid, so the login just added has a row to select.
        ASSERT_TRUE(openPage(console.form(), QStringLiteral("Пользователи")));
        ASSERT_TRUE(selectLogin(page, login));
        console.user().clearBoxes();
        // Answering No keeps each user, so the question is the only box this Delete raises.
        console.user().answerBox(QStringLiteral("Удалить пользователя"), QMessageBox::No);
        QTest::keyClick(page->grid(), Qt::Key_Delete);
        EXPECT_EQ(console.user().boxes(),
                  QStringList({QStringLiteral("Удалить пользователя \"%1\"?").arg(login)}));
    }
}

TEST_F(UsersConsole, DialogChecksAndMailboxCheckKeepTheDialogOpen) {
    bool shown = false;
    // All of the dialog's checks run inside one handler, because the dialog stays open after each
    // refused OK or check.
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        shown = true;
        guitest::ModalUser& user = console.user();
        click(f, "btnOK");
        // OK with an empty login gives the login box, and the dialog stays visible.
        EXPECT_EQ(lastBox(user), QStringLiteral("Не указан логин!"));
        EXPECT_TRUE(f->isVisible());
        setText(f, "edLogin", QStringLiteral("sidorova"));
        setText(f, "edPassword", QStringLiteral("a"));
        setText(f, "edPassword2", QStringLiteral("b"));
        click(f, "btnOK");
        // Passwords "a" and "b" differ, so OK is refused again.
        EXPECT_EQ(lastBox(user), QStringLiteral("Пароли не совпадают!"));

        // Only digits go into the mailbox number, five at most.
        auto* number = child<QLineEdit>(f, "edMailNo");
        number->setFocus();
        // Typed keys go through the field's input rules: the letters of "1a0x2345" are dropped,
        // and of the digits 1, 0, 2, 3, 4, 5 only the first five, "10234", remain.
        QTest::keyClicks(number, QStringLiteral("1a0x2345"));
        EXPECT_EQ(number->text(), QStringLiteral("10234"));
        number->clear();
        click(f, "btnCheckMailNo");
        // With the field empty, the check asks for a number and sends nothing.
        EXPECT_EQ(lastBox(user), QStringLiteral("Не указан номер ящика!"));
        number->setText(QStringLiteral("102"));
        // 102 is PETROV's mailbox from SetUp, so the service reports it as taken; 555 belongs to
        // no one and is reported free.
        click(f, "btnCheckMailNo");
        EXPECT_EQ(lastBox(user), QStringLiteral("Указанный номер ящика уже используется"));
        number->setText(QStringLiteral("555"));
        click(f, "btnCheckMailNo");
        EXPECT_EQ(lastBox(user), QStringLiteral("Указанный номер ящика свободен"));
        // Cancel closes the dialog without adding anyone.
        click(f, "btnCancel");
    }));
    QMenu* menu = console.form().viewMenuGroup(TViewKind::Users);
    ASSERT_TRUE(menu);
    // The users group of the main menu holds three actions, and the add command is found among
    // them by its text.
    EXPECT_EQ(menu->actions().size(), 3);
    ASSERT_TRUE(trigger(menu->actions(), QStringLiteral("Добавить...")));
    ASSERT_TRUE(shown);
    // The cancelled dialog left no SIDOROVA on the service.
    EXPECT_FALSE(admin->user(QStringLiteral("SIDOROVA")));

    // A user's own number is free for him.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("PETROV")));
    shown = false;
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        shown = true;
        // On PETROV's row the dialog shows his mailbox 102, and the same check now reports it
        // free, though the add dialog above was told it was taken.
        EXPECT_EQ(child<QLineEdit>(f, "edMailNo")->text(), QStringLiteral("102"));
        click(f, "btnCheckMailNo");
        EXPECT_EQ(lastBox(console.user()), QStringLiteral("Указанный номер ящика свободен"));
        click(f, "btnCancel");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_TRUE(shown);
}

TEST_F(UsersConsole, TheSuperuserIsProtectedAndHisOwnChangeFollowsTheSession) {
    guitest::ModalUser& user = console.user();
    bool loginAsked = false;
    // Any login dialog is rejected and recorded; the test ends by expecting none, so saving his
    // own record must not call for a fresh login.
    user.add(onDialog<TAuthorizeForm>([&](TAuthorizeForm* d) {
                 loginAsked = true;
                 d->reject();
             }),
             false);

    // Another role for the superuser is refused; the session stays as it was.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("TULPO")));
    // A change of the superuser's role and password, with the mailbox the dialog asks for, is
    // refused by the service.
    user.add(onDialog<TformUser>([&](TformUser* f) {
        chooseRole(f, QStringLiteral("Операторы"));
        giveMailbox(f);
        setText(f, "edPassword", QStringLiteral("other"));
        setText(f, "edPassword2", QStringLiteral("other"));
        click(f, "btnOK");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_EQ(lastBox(user), QStringLiteral("Нельзя изменять данные этого пользователя."));
    // The refused change left the session's password and role as they were at login.
    EXPECT_EQ(console.form().session().currentUser().password, QStringLiteral("tulpo"));
    EXPECT_EQ(console.form().session().currentUser().roleName, QStringLiteral("Все права"));

    console.user().answerBox(QStringLiteral("Удалить пользователя \"TULPO\"?"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    // Deleting the superuser, even when the question is answered Yes, is refused with a message
    // naming him.
    EXPECT_EQ(lastBox(user), QStringLiteral("Нельзя удалить пользователя \"TULPO\"."));

    // His own new password, accepted, is the one the rights refresh logs in with.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("TULPO")));
    // This change keeps his role and sets a new surname and password.
    user.add(onDialog<TformUser>([&](TformUser* f) {
        setText(f, "edFam", QStringLiteral("Администратор"));
        giveMailbox(f);
        setText(f, "edPassword", QStringLiteral("newroot"));
        setText(f, "edPassword2", QStringLiteral("newroot"));
        click(f, "btnOK");
    }));
    user.clearBoxes();
    QTest::keyClick(page->grid(), Qt::Key_Return);
    // Not a single box: the change was accepted, with no refusal and no login prompt.
    EXPECT_TRUE(user.boxes().isEmpty()) << user.boxes().join('|').toStdString();
    // The session's current user now carries the new password and surname, set by acceptedOwnUser
    // on the page's change path.
    EXPECT_EQ(console.form().session().currentUser().password, QStringLiteral("newroot"));
    EXPECT_EQ(console.form().session().currentUser().surname, QStringLiteral("Администратор"));
    // With the session holding the new password, refreshRights needs no login dialog and raises no
    // box.
    console.form().session().refreshRights();
    EXPECT_FALSE(loginAsked);
    EXPECT_TRUE(user.boxes().isEmpty()) << user.boxes().join('|').toStdString();
    // The new password also works on a fresh connection.
    EXPECT_TRUE(Admin::canLogIn(console.service().port(), QStringLiteral("tulpo"),
                                QStringLiteral("newroot")));
}

TEST(UsersPageRights, ViewerWhoMayChangeHimselfGetsTheLimitedDialogOnHisOwnRowOnly) {
    // The test builds its own fixture so that it can log in as someone other than the superuser.
    guitest::ConsoleFixture console;
    {
        harness::TestService& service = console.service();
        ASSERT_TRUE(service.started());
        // This Admin is destroyed at the end of the block, before the console logs in as KOZLOV.
        Admin admin(service.port());
        const TRoleRec viewers{0, QStringLiteral("Наблюдатели"), 0};
        // Rights 3, 5 and 6, without 4: KOZLOV may change only himself, and only through the
        // limited dialog.
        const int32_t code = admin.addRole(viewers.name, {3, 5, 6});
        admin.addUser(person("KOZLOV", "pw", {0, viewers.name, code}, "Козлов", "301"));
    }
    ASSERT_TRUE(console.logIn(QStringLiteral("kozlov"), QStringLiteral("pw")));
    // With these rights the tree holds just these three nodes, and the console opens on the users
    // page.
    EXPECT_EQ(treeTexts(console.form()), QStringList({"-Сервер", "Пользователи", "Роли"}));
    UsersPage* page = usersPage(console.form());
    ASSERT_TRUE(page);
    EXPECT_EQ(console.form().currentPage(), TaskPage::Users);

    ASSERT_TRUE(selectLogin(page, QStringLiteral("KOZLOV")));
    bool limited = false;
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        // The limited dialog is the one in which the active box, the role list and the mailbox
        // number are all disabled.
        limited = !child<QCheckBox>(f, "cbActive")->isEnabled() &&
                  !child<QListWidget>(f, "lbRoles")->isEnabled() &&
                  !child<QLineEdit>(f, "edMailNo")->isEnabled();
        setText(f, "edNotice", QStringLiteral("в отпуске до понедельника"));
        click(f, "btnOK");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_TRUE(limited);
    const auto it = std::find_if(page->model().records().begin(), page->model().records().end(),
                                 [](const TUserRec& u) { return u.login == "KOZLOV"; });
    ASSERT_NE(it, page->model().records().end());
    // The accepted change reloaded the grid, and his row shows the new notice.
    EXPECT_EQ(it->notice, QStringLiteral("в отпуске до понедельника"));

    // Another user's row gets the full dialog, and the service refuses the change.
    ASSERT_TRUE(selectLogin(page, QStringLiteral("TULPO")));
    bool full = false;
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        // On another user's row the full dialog opens with its active box enabled, and the service
        // then refuses the change.
        full = child<QCheckBox>(f, "cbActive")->isEnabled();
        giveMailbox(f);
        click(f, "btnOK");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_TRUE(full);
    EXPECT_EQ(lastBox(console.user()),
              QStringLiteral("Нельзя изменять данные этого пользователя."));
}

}  // namespace
