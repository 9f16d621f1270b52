// The console's session against the real service on loopback with its local
// tables: logging in with the right and wrong password and with a role that
// has no rights, the service's version, the rights changed by another console,
// and the service stopping.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "console_session.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "scripted_ui_test_util.h"
#include "wire/codes.h"

using namespace harness;

namespace {

// Namespace-scope initializer, so the Qt application exists before any test fixture makes Qt
// objects.
const bool appMade = [] {
    ensureApplication();
    return true;
}();

// Runs the console's event loop until `done` or about two seconds have passed.
bool spinUntil(const std::function<bool()>& done) {
    // At most 200 passes of a 10 ms event loop, about two seconds, letting socket events and
    // timers run; the final check decides the result.
    for (int i = 0; i < 200 && !done(); ++i) {
        QEventLoop l;
        QTimer::singleShot(10, &l, &QEventLoop::quit);
        l.exec();
    }
    return done();
}

struct ServiceTest : ::testing::Test {
    TestService service;
    QTemporaryDir dir;
    // A fresh temporary directory per test, so no login settings from an earlier run are read; dir
    // is declared before settings because settings uses its path.
    IniSettings settings{dir.filePath("porterly.ini")};
    ScriptedUi ui;
    MemoryStore store;
    // Declared after ui, settings and store because it keeps references to them; members are built
    // in declaration order.
    ConsoleSession session{ui, settings, store};
    WireClient admin;

    void SetUp() override {
        ui.recordStatus = false;  // the busy notice has its own tests
        ASSERT_TRUE(service.started());
        ASSERT_TRUE(admin.connectTo(service.port()));
        // A separate wire connection logged in as the superuser, used to set up roles and users
        // behind the session's back.
        ASSERT_TRUE(reply::isSuccess(admin.login("TULPO", "tulpo"), rqAuthorize));
    }

    std::function<bool(LoginDialogValues&)> type(const QString& login, const QString& password) {
        // Each pushed function answers one login dialog in order; returning true accepts the
        // dialog, and the port is read when it runs.
        return [=, this](LoginDialogValues& v) {
            v.host = "127.0.0.1";
            v.port = service.port();
            v.login = login;
            v.password = password;
            return true;
        };
    }

    // Returns 0 when no role has that name.
    int32_t roleCode(const QString& name) {
        for (const TRoleRec& r : reply::roles(admin.request(msg::request(rqSendRoleList)))) {
            if (r.name == name) {
                return r.code;
            }
        }
        return 0;
    }

    // A role with `rights` and one active user in it.
    int32_t addUser(const QString& login, const QString& role, const std::vector<int>& rights) {
        // The add reply is only checked for success; the new role's code is then found by name.
        EXPECT_TRUE(
            reply::isSuccess(admin.request(msg::withText(rqAddRole, 51, 20, role)), rqAddRole));
        const int32_t code = roleCode(role);
        // An empty list skips setting rights, leaving the role with none.
        if (!rights.empty()) {
            EXPECT_TRUE(reply::isSuccess(admin.request(msg::setRights(code, rights)), rqSetRigths));
        }
        TUserRec u;
        u.login = login;
        u.password = "secret";
        u.roleCode = code;
        u.active = true;
        EXPECT_TRUE(reply::isSuccess(admin.request(msg::user(rqAddUser, u)), rqAddUser));
        return code;
    }
};

TEST_F(ServiceTest, SuperuserLogsInAfterAWrongPassword) {
    // The first, wrong password gives the 16-type error box and the dialog again; the second
    // succeeds.
    ui.dialog.push_back(type("tulpo", "wrong"));
    ui.dialog.push_back(type("tulpo", "tulpo"));
    ASSERT_TRUE(session.loginToServer());
    EXPECT_EQ(ui.events.mid(0, 3),
              QStringList({"dialog", QStringLiteral("box 16: Неверный пароль."), "dialog"}));
    EXPECT_EQ(session.currentUser().login, QStringLiteral("TULPO"));
    // The superuser holds every right from 1 to kRightCount.
    for (int right = 1; right <= kRightCount; ++right) {
        EXPECT_TRUE(session.userRights()[right]) << right;
    }
    // The login is stored as typed, while currentUser holds the login from the service's record.
    EXPECT_EQ(settings.value("Last_Login").toString(), QStringLiteral("tulpo"));
}

TEST_F(ServiceTest, RoleWithoutRightsIsRefused) {
    addUser("NORIGHTS", QStringLiteral("Пустая"), {});
    ui.dialog.push_back(type("norights", "secret"));
    EXPECT_FALSE(session.loginToServer());
    // The second "dialog" ends the loop without a login, so login() closes the main window.
    EXPECT_EQ(ui.events, QStringList({"dialog", QStringLiteral("box 16: Роль не имеет прав."),
                                      "dialog", "close"}));
}

TEST_F(ServiceTest, RightsChangedByAnotherConsoleRebuildTheTree) {
    // Only right 12 at first, so right 1 is checked as absent before the change.
    const int32_t role = addUser("OPER", QStringLiteral("Операторы"), {12});
    ui.dialog.push_back(type("oper", "secret"));
    ASSERT_TRUE(session.loginToServer());
    EXPECT_TRUE(session.userRights()[12]);
    EXPECT_FALSE(session.userRights()[1]);
    ui.events.clear();

    // The service notifies the session; onNotice shows the information box, then refreshRights
    // hides the views and reapplies the rights.
    ASSERT_TRUE(reply::isSuccess(admin.request(msg::setRights(role, std::vector<int>{1, 12})),
                                 rqSetRigths));
    // The notice arrives asynchronously, so the event loop must run.
    ASSERT_TRUE(spinUntil([&] { return ui.events.contains("rights"); }));
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 64: Ваши права пользователя были изменены."), "hide",
                           "rights"}));
    EXPECT_TRUE(session.userRights()[1]);
    EXPECT_TRUE(session.userRights()[12]);
}

TEST_F(ServiceTest, ServiceVersionForTheAboutBox) {
    ui.dialog.push_back(type("TULPO", "tulpo"));
    ASSERT_TRUE(session.loginToServer());
    const auto version = session.requestServerVersion();
    ASSERT_TRUE(version);
    // Three dots, i.e. four dotted parts.
    EXPECT_EQ(version->count('.'), 3) << version->toStdString();
}

TEST_F(ServiceTest, ServiceStoppingLeadsBackToTheLoginDialog) {
    ui.dialog.push_back(type("TULPO", "tulpo"));
    ASSERT_TRUE(session.loginToServer());
    ui.events.clear();
    // The stop notice gives a 48-type warning box and the login loop; with no scripted answer left
    // the loop ends and the window closes.
    service.stop();
    ASSERT_TRUE(spinUntil([&] { return ui.events.contains("close"); }));
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 48: Сервер отключился."), "dialog", "close"}));
}

}  // namespace
