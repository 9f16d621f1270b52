// The user and role grids show the records of the reply as the page lists them.

#include "user_list_model.h"

#include <gtest/gtest.h>

namespace {

TEST(UserListModel, ShowsEachUserAsTheGridColumnsSay) {
    TUserRec u;
    u.login = QStringLiteral("IVANOV");
    u.roleName = QStringLiteral("Операторы");
    u.surname = QStringLiteral("Иванов");
    u.firstName = QStringLiteral("Иван");
    u.patronymic = QStringLiteral("Петрович");
    u.active = false;
    // 125 seconds as a fraction of a day, expected to show as "0:02:05".
    u.maxLength = 125.0 / 86400.0;
    u.mailNo = QStringLiteral("101");
    u.notice = QStringLiteral("смена А");
    UserListModel m;
    m.setRecords({u});
    ASSERT_EQ(m.rowCount(), 1);
    ASSERT_EQ(m.columnCount(), 7);
    QStringList row;
    QStringList titles;
    // Each cell and each horizontal title is read through the Qt model interface, as a view would
    // read it.
    for (int c = 0; c < m.columnCount(); ++c) {
        row << m.data(m.index(0, c)).toString();
        titles << m.headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(row, QStringList({"IVANOV", "Операторы", "Иванов И. П.", "Нет", "0:02:05", "101",
                                "смена А"}));
    EXPECT_EQ(titles, QStringList({"Логин", "Роль", "ФИО", "Активный", "Макс. длина ГС",
                                   "№ почт. ящика", "Примечание"}));
    // Vertical headers number the rows from 1.
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toInt(), 1);
}

TEST(UserListModel, AnEmptyListShowsOneEmptyUnnumberedRow) {
    UserListModel users;
    users.setRecords({});
    // With no records the grid still reports one row, which has no record, no cell data and an
    // empty row number.
    EXPECT_EQ(users.rowCount(), 1);
    EXPECT_EQ(users.record(0), nullptr);
    EXPECT_FALSE(users.data(users.index(0, 0)).isValid());
    EXPECT_TRUE(users.headerData(0, Qt::Vertical).toString().isEmpty());

    RoleListModel roles;
    // The second role lands in row 1 and is numbered 2 in the vertical header.
    roles.setRecords({{0, QStringLiteral("Все права"), 1}, {0, QStringLiteral("Операторы"), 2}});
    EXPECT_EQ(roles.rowCount(), 2);
    EXPECT_EQ(roles.data(roles.index(1, 0)).toString(), QStringLiteral("Операторы"));
    EXPECT_EQ(roles.headerData(1, Qt::Vertical).toInt(), 2);
    EXPECT_EQ(roles.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Роли"));
    // Clearing the roles falls back to the single empty row as well.
    roles.setRecords({});
    EXPECT_EQ(roles.rowCount(), 1);
    EXPECT_EQ(roles.record(0), nullptr);
}

}  // namespace
