#include "db/local_tables.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "db/builtin_accounts.h"
#include "db/db_test_fixture.h"
#include "db/password_hash.h"

namespace {

using FillTest = LocalDbTest;

TEST_F(FillTest, NewFolderGetsRightsRoleAndSuperuserWithHashedPassword) {
    EXPECT_TRUE(QFile::exists(dir_.filePath("Local Tables/SecretaryVelmor.db")));

    ASSERT_TRUE(run("select * from rights order by code"));
    TMyDataSet& rights = q_.DataSet();
    ASSERT_EQ(rights.RecordCount(), 17);
    for (int i = 1; i <= 17; ++i, rights.Next()) {
        EXPECT_EQ(rights.FieldByName("code").AsInteger(), i);
        const QString name = rights.FieldByName("name").AsString();
        EXPECT_LE(name.size(), 100);
        // Group form: a group prefix up to ":" and a view or edit word.
        EXPECT_GT(name.indexOf(':'), 0) << name.toStdString();
        EXPECT_TRUE(name.contains("просмотр") || name.contains("редактирование"))
            << name.toStdString();
    }

    ASSERT_TRUE(
        run("select coderight from rolelinkrights b, roles a where a.code=b.coderole and "
            "a.name=:prmStr order by coderight",
            [](TMyQuery& q) { q.ParamByName("prmStr").SetValue(builtin::kAllRightsRole); }));
    EXPECT_EQ(q_.DataSet().RecordCount(), 17);

    ASSERT_TRUE(run(
        "select a.*, b.name from users a, roles b where login = :prmStr and "
        "a.\"active\" = 'true' and a.rolecode=b.code",
        [](TMyQuery& q) { q.ParamByName("prmStr").SetValue(QStringLiteral("tulpo").toUpper()); }));
    TMyDataSet& user = q_.DataSet();
    ASSERT_EQ(user.RecordCount(), 1);
    EXPECT_EQ(user.FieldByName("name").AsString(), QStringLiteral("Все права"));
    const QString stored = user.FieldByName("parole").AsString();
    EXPECT_NE(stored.toUpper(), "TULPO");
    EXPECT_FALSE(stored.contains("tulpo", Qt::CaseInsensitive));
    EXPECT_TRUE(verifyPassword(stored, "tulpo"));
    EXPECT_TRUE(verifyPassword(stored, "TULPO"));
    EXPECT_FALSE(verifyPassword(stored, "tulpo1"));
    EXPECT_GT(user.FieldByName("maxlength").AsDateTime().time(), QTime(0, 0, 30));
}

TEST_F(FillTest, ReopeningKeepsTheDataAndRunsInWalMode) {
    ASSERT_TRUE(run(
        "insert into roles (name) values (:prmStr)",
        [](TMyQuery& q) { q.ParamByName("prmStr").SetValue(QStringLiteral("Операторы")); }, false));
    db_.close();
    QString error;
    ASSERT_TRUE(db_.openLocal(QStringLiteral("other"), &error)) << error.toStdString();
    ASSERT_TRUE(run("select count(*) as n from roles"));
    EXPECT_EQ(q_.DataSet().FieldByName("n").AsInteger(), 2);
    ASSERT_TRUE(run("select count(*) as n from users"));
    EXPECT_EQ(q_.DataSet().FieldByName("n").AsInteger(), 1);
    ASSERT_TRUE(run("pragma journal_mode"));
    EXPECT_EQ(q_.DataSet().FieldByName("journal_mode").AsString(), "wal");
}

TEST(LocalTablesTest, SuperuserPasswordComesFromTheCallerAndMissingFolderFails) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(localtables::open("t1", dir.filePath("missing"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains("t1"));

    ASSERT_TRUE(localtables::open("t2", dir.path(), QStringLiteral("Пароль"), &error));
    {
        QSqlQuery q(QSqlDatabase::database("t2"));
        ASSERT_TRUE(q.exec("select parole from users where login = 'TULPO'") && q.next());
        EXPECT_TRUE(verifyPassword(q.value(0).toString(), QStringLiteral("пароль")));
        EXPECT_FALSE(verifyPassword(q.value(0).toString(), "tulpo"));
    }
    localtables::close("t2");
}

TEST(PasswordHashTest, HashesAreSaltedAndCompareWithoutRegardToCase) {
    const QString a = hashPassword("Secret1");
    const QString b = hashPassword("Secret1");
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 128);
    EXPECT_TRUE(verifyPassword(a, "SECRET1"));
    EXPECT_TRUE(verifyPassword(b, "secret1"));
    EXPECT_FALSE(verifyPassword(a, "Secret2"));
    EXPECT_FALSE(verifyPassword("SECRET1", "SECRET1"));  // a plain stored value never matches
    EXPECT_FALSE(verifyPassword("", ""));
}

}  // namespace
