// The page "Пользователь" of a user who may change only his own data: the
// limited dialog opens with the page, the session takes the change only once
// the service has accepted it, and the notice of changed rights logs in again
// with the password he set.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "authorize_form.h"
#include "own_user_page.h"
#include "user_form.h"
#include "users_gui_test_util.h"
#include "widgets/shown_text_test_util.h"

namespace {

using namespace userstest;

TEST(OwnUserPage, ChangesOwnDataThroughTheLimitedDialog) {
    guitest::ConsoleFixture console;
    ASSERT_TRUE(console.service().started());
    const quint16 port = console.service().port();
    Admin admin(port);
    const QString roleName = QStringLiteral("Сотрудники");
    const int32_t roleCode = admin.addRole(roleName, {5});
    TUserRec sidorov = person("SIDOROV", "pw", {0, roleName, roleCode}, "Сидоров", "205");
    sidorov.notice = QStringLiteral("отдел продаж");
    admin.addUser(sidorov);
    guitest::ModalUser& user = console.user();
    bool loginAsked = false;

    // The page opens first after the login, and with it the limited dialog.
    bool shown = false;
    user.add(onDialog<TformUser>([&](TformUser* f) {
        shown = true;
        for (const char* name : {"edLogin", "edMailNo"}) {
            EXPECT_FALSE(child<QLineEdit>(f, name)->isEnabled()) << name;
        }
        EXPECT_FALSE(child<QCheckBox>(f, "cbActive")->isEnabled());
        EXPECT_FALSE(child<QListWidget>(f, "lbRoles")->isEnabled());
        EXPECT_FALSE(child<QTimeEdit>(f, "edMaxLen")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(f, "btnCheckMailNo")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(f, "edMailPass")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(f, "edFam")->text(), QStringLiteral("Сидоров"));
        EXPECT_TRUE(child<QLineEdit>(f, "edPassword")->text().isEmpty());
        child<QLineEdit>(f, "edIm")->setText(QStringLiteral("Сергей"));
        child<QLineEdit>(f, "edOt")->setText(QStringLiteral("Викторович"));
        for (const char* name : {"edPassword", "edPassword2"}) {
            child<QLineEdit>(f, name)->setText(QStringLiteral("newpw"));
        }
        for (const char* name : {"edMailPass", "edMailPass2"}) {
            child<QLineEdit>(f, name)->setText(QStringLiteral("777"));
        }
        guitest::saveScreen(f, QStringLiteral("user_form_own_user"));
        click(f, "btnOK");
    }));
    ASSERT_TRUE(console.logIn(QStringLiteral("sidorov"), QStringLiteral("pw")));
    TMainForm& form = console.form();
    auto* page = dynamic_cast<OwnUserPage*>(form.page(TaskPage::OwnUser));
    ASSERT_TRUE(page);
    ASSERT_TRUE(guitest::waitUntil(
        [&] { return form.session().currentUser().firstName == QStringLiteral("Сергей"); }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(treeTexts(form), QStringList({"-Сервер", "Пользователь"}));
    EXPECT_EQ(form.currentPage(), TaskPage::OwnUser);
    EXPECT_EQ(form.session().currentUser().firstName, QStringLiteral("Сергей"));
    EXPECT_EQ(form.session().currentUser().password, QStringLiteral("newpw"));
    EXPECT_EQ(admin.user(QStringLiteral("SIDOROV"))->firstName, QStringLiteral("Сергей"));
    EXPECT_TRUE(Admin::canLogIn(port, QStringLiteral("sidorov"), QStringLiteral("newpw")));
    EXPECT_EQ(child<QLabel>(page, "labName")->text(), QStringLiteral("Сидоров Сергей Викторович"));
    guitest::saveScreen(&form, QStringLiteral("own_user_page"));

    // A change the service refuses leaves the session as it was.
    shown = false;
    user.add(onDialog<TformUser>([&](TformUser* f) {
        shown = true;
        child<QLineEdit>(f, "edIm")->setText(QStringLiteral("Семён"));
        for (const char* name : {"edPassword", "edPassword2"}) {
            child<QLineEdit>(f, name)->setText(QStringLiteral("other"));
        }
        // Past the digits-only typing, as pasted by another program.
        for (const char* name : {"edMailPass", "edMailPass2"}) {
            child<QLineEdit>(f, name)->setText(QStringLiteral("12a"));
        }
        click(f, "btnOK");
    }));
    click(page, "btnEdit");
    const QString refused = QStringLiteral("Пароль почтового ящика содержит недопустимые символы.");
    ASSERT_TRUE(guitest::waitUntil([&] { return user.boxes().contains(refused); }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.session().currentUser().firstName, QStringLiteral("Сергей"));
    EXPECT_EQ(form.session().currentUser().password, QStringLiteral("newpw"));
    EXPECT_EQ(child<QLabel>(page, "labName")->text(), QStringLiteral("Сидоров Сергей Викторович"));

    // Another console changes his role's rights: the notice, then a login with
    // the password he set, and the tree of the new rights.
    user.add(onDialog<TAuthorizeForm>([&](TAuthorizeForm* d) {
                 loginAsked = true;
                 d->reject();
             }),
             false);
    user.clearBoxes();
    admin.setRights(roleCode, {5, 12});
    EXPECT_TRUE(guitest::waitUntil([&] { return treeTexts(form).contains("Журнал событий"); }));
    EXPECT_EQ(user.boxes(), QStringList({"Ваши права пользователя были изменены."}));
    EXPECT_FALSE(loginAsked);
    EXPECT_EQ(treeTexts(form),
              QStringList({"-Автосекретарь", "Журнал событий", "", "-Сервер", "Пользователь"}));
}

// Texts that look like markup are shown as typed on the page: the login, the role, the
// name and the notice.
TEST(OwnUserPage, ShowsNamesAsTyped) {
    using widgets::testing::kMarkupNames;
    guitest::ConsoleFixture console;
    ASSERT_TRUE(console.service().started());
    Admin admin(console.service().port());
    const QString roleName = kMarkupNames[1];
    TUserRec u = person(kMarkupNames[0], "pw", {0, roleName, admin.addRole(roleName, {5})},
                        kMarkupNames[2], "205");
    u.notice = kMarkupNames[0] + QStringLiteral(" и ") + kMarkupNames[1];
    admin.addUser(u);
    bool asked = false;  // the page opens its dialog at once: left with "Отмена"
    console.user().add(onDialog<TformUser>([&](TformUser* f) {
        asked = true;
        click(f, "btnCancel");
    }));
    ASSERT_TRUE(console.logIn(kMarkupNames[0], QStringLiteral("pw")));
    ASSERT_TRUE(guitest::waitUntil([&] { return asked; }));
    auto* page = dynamic_cast<OwnUserPage*>(console.form().page(TaskPage::OwnUser));
    ASSERT_TRUE(page);
    const std::pair<const char*, QString> cases[] = {
        {"labLogin", kMarkupNames[0]},        {"labRole", roleName},
        {"labName", kMarkupNames[2]},         {"labNotice", u.notice},
        {"labMailNo", QStringLiteral("205")},
    };
    for (const auto& [label, typed] : cases) {
        EXPECT_EQ(widgets::testing::shownText(child<QLabel>(page, label)), typed) << label;
    }
}

}  // namespace
