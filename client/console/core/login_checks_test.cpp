/*
 * Table tests of the login checks. Each failing row fails exactly the first check reached in
 * checkOk's order, and the other rows pass.
 */
#include "login_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginChecks, OkChecksInOrder) {
    struct Case {
        login::DialogFields f;
        const char* text;  // nullptr: passes
        MsgType type;
    };
    // The field order is login, password, net, address, port. Each row fills the fields checked
    // earlier so its own message is the one reached. The type is unused on passing rows.
    const Case cases[] = {
        {{"  ", "x", true, "", ""}, "Введите логин!", MsgType::Warning},
        {{"a", "   ", true, "", ""}, "Введите пароль!", MsgType::Warning},
        {{"a", "p", true, "  ", "1"}, "Укажите адрес сервера!", MsgType::Error},
        {{"a", "p", false, "", " "}, "Укажите номер порта!", MsgType::Error},
        {{"a", "p", false, "", "1000"},
         "Номер порта должен быть в диапазоне 1001 - 65535!",
         MsgType::Warning},
        {{"a", "p", false, "", "65536"},
         "Номер порта должен быть в диапазоне 1001 - 65535!",
         MsgType::Warning},
        {{"a", "p", false, "", "99999999999999999999999"},
         "Номер порта должен быть в диапазоне 1001 - 65535!",
         MsgType::Warning},
        {{"a", "p", false, "", "1001"}, nullptr, MsgType::Error},
        {{"a", "p", true, "host", "65535"}, nullptr, MsgType::Error},
        {{"a", "p", false, "", "21234"}, nullptr, MsgType::Error},
    };
    for (const Case& c : cases) {
        const auto r = login::checkOk(c.f);
        if (!c.text) {
            EXPECT_FALSE(r) << c.f.port.toStdString();
            continue;
        }
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->text, QString::fromUtf8(c.text));
        EXPECT_EQ(r->type, c.type) << c.text;
    }
}

TEST(LoginChecks, TestButtonChecksOnlyTheConnection) {
    // Empty login and password are not checked by checkConnection.
    EXPECT_FALSE(login::checkConnection({"", "", false, "", "21234"}));
    EXPECT_EQ(login::checkConnection({"", "", true, "", "21234"})->text,
              QStringLiteral("Укажите адрес сервера!"));
}

TEST(LoginChecks, Host) {
    // The address is ignored unless net is set.
    EXPECT_EQ(login::hostOf({"", "", false, "far", ""}), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(login::hostOf({"", "", true, "far", ""}), QStringLiteral("far"));
}

}  // namespace
