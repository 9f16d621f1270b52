/*
 * Unit tests for the connection-string helpers, and consistency tests for the T-SQL scripts. The
 * first tests feed fixed inputs to dataSource, connectionString and isPlainIdentifier and compare
 * exact outputs. The script tests build the local SQLite schema in a temporary folder and read its
 * tables and columns through sqlite_master and table_info. They compare that schema with the
 * tables parsed from "create tables.sql" and the pairs listed in "check tables.sql". The last test
 * checks the database name substitution and the built-in rights, role and superuser in the fill
 * script.
 */
#include "db/sql_server_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "db/builtin_accounts.h"
#include "db/local_tables.h"

namespace {

TEST(SqlServerLinkTest, DataSourceMapsTheServerSettingToTheFreeTdsForm) {
    // ".,1433" shows that a "." host before a comma also becomes localhost, and the port survives
    // after it.
    const std::pair<const char*, const char*> cases[] = {
        {"SQLEXPRESS", "localhost\\SQLEXPRESS"},  // a bare name: an instance here
        {".\\SQLEXPRESS", "localhost\\SQLEXPRESS"},
        {"db1\\MAIN", "db1\\MAIN"},
        {"db1.example.org\\MAIN", "db1.example.org\\MAIN"},
        {"10.0.0.5,1433", "10.0.0.5,1433"},
        {".,1433", "localhost,1433"},
        {"db1\\MAIN,14330", "db1\\MAIN,14330"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(sqlserver::dataSource(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    }
}

TEST(SqlServerLinkTest, ConnectionStringQuotesEveryValue) {
    struct Case {
        SqlServerSettings s;
        const char* catalog;
        const char* expected;
    };
    // Each Case fills SqlServerSettings by position: winNtAuthorize, login, password, serverName,
    // databaseName, connectTimeoutMs. In the third case "p}w;d}" becomes "{p}}w;d}}}": each "}" is
    // doubled and the closing brace is added.
    const Case cases[] = {
        {{false, "sa", "secret", "db1\\MAIN", "Secretary", 0},
         "Secretary",
         "DRIVER={FreeTDS};SERVER={db1\\MAIN};DATABASE={Secretary};UID={sa};PWD={secret};"
         "ClientCharset=UTF-8"},
        {{false, "sa", "secret", "MAIN", "Secretary", 0},
         "master",
         "DRIVER={FreeTDS};SERVER={localhost\\MAIN};DATABASE={master};UID={sa};PWD={secret};"
         "ClientCharset=UTF-8"},
        // A value holding ";" or "}" cannot end itself early or add a keyword.
        {{false, "a;DATABASE=x", "p}w;d}", "h,1", "D", 0},
         "D",
         "DRIVER={FreeTDS};SERVER={h,1};DATABASE={D};UID={a;DATABASE=x};PWD={p}}w;d}}};"
         "ClientCharset=UTF-8"},
        {{false, "", "{x}", "s;PWD=1\\I", "D", 0},
         "D",
         "DRIVER={FreeTDS};SERVER={s;PWD=1\\I};DATABASE={D};UID={};PWD={{x}}};"
         "ClientCharset=UTF-8"},
        // Windows authentication sends no login or password.
        {{true, "sa", "secret", "db1\\MAIN", "Secretary", 0},
         "master",
         "DRIVER={FreeTDS};SERVER={db1\\MAIN};DATABASE={master};Trusted_Connection=Yes;"
         "ClientCharset=UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sqlserver::connectionString(c.s, QString::fromLatin1(c.catalog)),
                  QString::fromLatin1(c.expected));
    }
}

TEST(SqlServerLinkTest, OnlyPlainIdentifiersAreDatabaseNames) {
    for (const char* good : {"Secretary", "_db", "db_2026", "A"}) {
        EXPECT_TRUE(sqlserver::isPlainIdentifier(QString::fromLatin1(good))) << good;
    }
    for (const char* bad :
         {"", "2db", "db]; drop database x; --", "my db", "db-1", "db.x", "[db]", "db'"}) {
        EXPECT_FALSE(sqlserver::isPlainIdentifier(QString::fromLatin1(bad))) << bad;
    }
    // 129 characters is one past the limit the expression allows.
    EXPECT_FALSE(sqlserver::isPlainIdentifier(QString(129, QLatin1Char('a'))));
    // Cyrillic letters are rejected even though they are letters.
    EXPECT_FALSE(sqlserver::isPlainIdentifier(QStringLiteral("БазаДанных")));
}

// The columns of each table: from the local schema, and as the T-SQL scripts name them.
using Columns = QMap<QString, QSet<QString>>;

// Names are lower-cased on both sides so that the comparison ignores case. sqlite_sequence is
// skipped because it is SQLite's own table for AUTOINCREMENT.
Columns localColumns() {
    QTemporaryDir dir;
    QString error;
    Columns out;
    EXPECT_TRUE(localtables::open("schema", dir.path(), "x", &error)) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::database("schema");
        QSqlQuery tables(db);
        EXPECT_TRUE(tables.exec(
            "select name from sqlite_master where type = 'table' and name <> 'sqlite_sequence'"));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery cols(db);
            EXPECT_TRUE(cols.exec("pragma table_info(" + table + ")"));
            while (cols.next()) {
                out[table.toLower()].insert(cols.value(1).toString().toLower());
            }
        }
    }
    localtables::close("schema");
    // The upper-cased copy of a role's name is the local tables' own: it gives their
    // unique index a plain column; MS SQL Server keeps names unique by its collation.
    out["roles"].remove("nameupper");
    return out;
}

QString script(const char* name) {
    bool ok = false;
    const QStringList lines =
        sqlserver::loadScript(QStringLiteral(SQL_SCRIPT_DIR "/") + name, "TestDb", &ok);
    EXPECT_TRUE(ok) << name;
    return lines.join('\n');
}

TEST(SqlServerScriptsTest, ScriptsDescribeTheSameTablesAsTheLocalSchema) {
    const Columns local = localColumns();
    // ASSERT stops the test here if the schema does not have exactly 11 tables, since the
    // comparisons below would mean little.
    ASSERT_EQ(local.size(), 11);

    Columns created;
    const QString create = script(sqlserver::kCreateTables);
    EXPECT_FALSE(create.contains(":DB_NAME"));
    // Each match is one create table statement: group 1 holds the table name, and group 2 holds
    // the body up to a line starting with ");". The lazy match keeps one table from running into
    // the next.
    static const QRegularExpression table(R"(create table \[TestDb\]\.dbo\.(\w+) \((.*?)\n\);)",
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = table.globalMatch(create); it.hasNext();) {
        const auto m = it.next();
        for (const QString& line : m.captured(2).split('\n')) {
            // The first word of a body line, with double quotes removed, is the column name. Lines
            // starting with "check" are constraints, and blank lines give empty words.
            const QString col = line.trimmed().section(' ', 0, 0).remove('"');
            if (!col.isEmpty() && col != "check") {
                created[m.captured(1).toLower()].insert(col.toLower());
            }
        }
    }
    EXPECT_EQ(created, local);

    Columns checked;
    // "check tables.sql" names each column as a pair (N'table', N'column'); collecting every pair
    // must give the same map as the schema.
    static const QRegularExpression pair(R"(\(N'(\w+)', N'(\w+)'\))");
    for (auto it = pair.globalMatch(script(sqlserver::kCheckTables)); it.hasNext();) {
        const auto m = it.next();
        checked[m.captured(1).toLower()].insert(m.captured(2).toLower());
    }
    EXPECT_EQ(checked, local);
}

TEST(SqlServerScriptsTest, FillAndCreationUseTheDatabaseNameAndTheBuiltInAccounts) {
    // section('\n', -1) is the script's last line, which must be the creation statement with the
    // name put in.
    EXPECT_EQ(script(sqlserver::kCreateDatabase).section('\n', -1),
              "create database [TestDb] collate Cyrillic_General_CI_AS");
    const QString fill = script(sqlserver::kFillValues);
    const QStringList& names = builtin::rightNames();
    // Right codes start at 1 and follow the order of builtin::rightNames.
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(fill.contains(QStringLiteral("(%1, N'%2')").arg(i + 1).arg(names[i])))
            << names[i].toStdString();
    }
    EXPECT_TRUE(fill.contains("N'" + builtin::kAllRightsRole + "'"));
    EXPECT_TRUE(fill.contains("N'" + builtin::kSuperuserLogin + "'"));
    EXPECT_FALSE(fill.contains("tulpo", Qt::CaseSensitive));  // no plain password in the script

    bool ok = true;
    // ok starts true, so the call itself must clear it for a missing file.
    sqlserver::loadScript(QStringLiteral(SQL_SCRIPT_DIR "/no such.sql"), "D", &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
