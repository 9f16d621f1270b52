// The checks of the settings page's two "Сохранить" buttons, in their order, and
// the records they build.

#include "server_settings_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace serversettings;

// Checks both builders. For each database case, one field of a valid input is changed and the
// exact refusal message, or none, is expected, so the cases also pin the order of the checks. The
// records built from valid input are then compared field by field.
TEST(ServerSettingsValues, PortMustLieBetween1001And65535) {
    const QString refused = QStringLiteral("Номер порта должен быть в диапазоне 1001 - 65535!");
    struct Case {
        QString typed;
        bool ok;
    };
    for (const Case& c :
         {Case{"1000", false}, Case{"1001", true}, Case{"65535", true}, Case{"65536", false},
          Case{"", false}, Case{"99999999999999999999999", false}}) {
        const ParamsResult r = serverParams(c.typed, true, 300);
        EXPECT_EQ(r.error, c.ok ? QString() : refused) << c.typed.toStdString();
    }
    // The record keeps the port, the handset flag and the flash time as given.
    const ParamsResult r = serverParams("8000", true, 300);
    EXPECT_EQ(r.rec, (TServerParamsRec{8000, true, 300}));
}

TEST(ServerSettingsValues, DatabaseChecksInOrder) {
    DBSourceInput sql;
    sql.msSql = true;
    sql.windowsAuth = false;
    // The spaces around each typed value test the trimming checked at the end.
    sql.serverName = QStringLiteral("  sqlhost\\main ");
    sql.dbName = QStringLiteral(" Secretary ");
    sql.login = QStringLiteral(" operator ");
    sql.password = QStringLiteral("secret");
    sql.timeOutSeconds = 15;

    struct Case {
        const char* what;
        std::function<void(DBSourceInput&)> change;
        QString error;  // empty: accepted
    };
    // Each case starts from the valid input and changes one thing. Every check returns at once, so
    // a change that tripped an earlier check would show that check's message instead.
    const std::vector<Case> cases = {
        {"all given", [](DBSourceInput&) {}, {}},
        {"server name of 101", [](DBSourceInput& i) { i.serverName = QString(101, 'S'); },
         QStringLiteral("Имя SQL сервера не должно превышать 100 символов!")},
        {"server name of 101 with local tables",
         [](DBSourceInput& i) {
             // The length limit on the server name holds even without msSql, unlike the emptiness
             // check.
             i.msSql = false;
             i.serverName = QString(101, 'S');
         },
         QStringLiteral("Имя SQL сервера не должно превышать 100 символов!")},
        {"no server name", [](DBSourceInput& i) { i.serverName = "   "; },
         QStringLiteral("Имя SQL сервера не должно быть пустым!")},
        {"database name of 51 as typed",
         [](DBSourceInput& i) { i.dbName = " " + QString(50, 'D'); },
         QStringLiteral("Имя БД не должно превышать 50 символов!")},
        {"no database name", [](DBSourceInput& i) { i.dbName.clear(); },
         QStringLiteral("Имя БД не должно быть пустым!")},
        {"database name the service refuses", [](DBSourceInput& i) { i.dbName = "Secretary;drop"; },
         QStringLiteral("Имя БД может содержать только латинские буквы, цифры и знак "
                        "подчёркивания\rи не должно начинаться с цифры!")},
        {"database name beginning with a digit", [](DBSourceInput& i) { i.dbName = "1base"; },
         QStringLiteral("Имя БД может содержать только латинские буквы, цифры и знак "
                        "подчёркивания\rи не должно начинаться с цифры!")},
        {"login of 21", [](DBSourceInput& i) { i.login = QString(21, 'L'); },
         QStringLiteral("Логин не должен превышать 20 символов!")},
        {"no login", [](DBSourceInput& i) { i.login = " "; },
         QStringLiteral("Логин не должен быть пустым!")},
        {"password of 21", [](DBSourceInput& i) { i.password = QString(21, 'P'); },
         QStringLiteral("Пароль не должен превышать 20 символов!")},
        {"no password keeps the stored one", [](DBSourceInput& i) { i.password.clear(); }, {}},
        {"Windows authentication ignores login and password",
         [](DBSourceInput& i) {
             // With Windows authentication the login and password checks are skipped, so 30
             // characters pass.
             i.windowsAuth = true;
             i.login = QString(30, 'L');
             i.password = QString(30, 'P');
         },
         {}},
        {"local tables with everything empty",
         [](DBSourceInput& i) {
             // A default input has msSql off, so no name is required. Turning windowsAuth off
             // shows that an empty login is also accepted without msSql.
             i = DBSourceInput();
             i.windowsAuth = false;
         },
         {}},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so one case's change does not carry into the next.
        DBSourceInput in = sql;
        c.change(in);
        EXPECT_EQ(dbSource(in).error, c.error) << c.what;
    }

    const TDBSourceRec rec = dbSource(sql).rec;
    EXPECT_TRUE(rec.msSql);
    EXPECT_FALSE(rec.winNtAuthorize);
    // The surrounding spaces are gone; the inner backslash is kept.
    EXPECT_EQ(rec.serverName, QStringLiteral("sqlhost\\main"));
    EXPECT_EQ(rec.dbName, QStringLiteral("Secretary"));
    EXPECT_EQ(rec.login, QStringLiteral("operator"));
    EXPECT_EQ(rec.password, QStringLiteral("secret"));
    // 15 seconds are stored as 15000 milliseconds.
    EXPECT_EQ(rec.connectTimeout, 15000);

    DBSourceInput windows = sql;
    windows.windowsAuth = true;
    // The same valid input with Windows authentication: the login and password are not copied into
    // the record.
    const TDBSourceRec w = dbSource(windows).rec;
    EXPECT_TRUE(w.winNtAuthorize);
    EXPECT_TRUE(w.login.isEmpty());
    EXPECT_TRUE(w.password.isEmpty());
}

}  // namespace
