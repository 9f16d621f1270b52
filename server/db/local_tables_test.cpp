#include "db/local_tables.h"

#include <sodium.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "db/builtin_accounts.h"
#include "db/db_test_fixture.h"
#include "db/password_hash.h"
#include "files/file_size_limit_test_util.h"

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

    ASSERT_TRUE(localtables::open("t2", dir.path(), QStringLiteral("Пароль"), &error))
        << error.toStdString();
    {
        QSqlQuery q(QSqlDatabase::database("t2"));
        ASSERT_TRUE(q.exec("select parole from users where login = 'TULPO'") && q.next());
        EXPECT_TRUE(verifyPassword(q.value(0).toString(), QStringLiteral("пароль")));
        EXPECT_FALSE(verifyPassword(q.value(0).toString(), "tulpo"));
    }
    localtables::close("t2");
}

// Files as the stock sqlite3 tool sees them: without the service's upper().
class StockSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool_.isEmpty()) {
            GTEST_SKIP() << "the sqlite3 tool is not installed";
        }
    }
    QString file() const { return dir_.filePath(QString::fromLatin1(localtables::kFileName)); }

    // What "pragma integrity_check" of the stock tool says about the file.
    QString stockCheck() const {
        QProcess p;
        p.start(tool_, {file(), QStringLiteral("pragma integrity_check")});
        if (!p.waitForFinished(60000)) {
            return QStringLiteral("sqlite3 did not finish");
        }
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }

    bool openTables(QString* error = nullptr) {
        return localtables::open(kName, dir_.path(), QStringLiteral("tulpo"), error);
    }
    // Runs statements on the open tables; false at the first that fails.
    bool run(const QStringList& statements) {
        QSqlQuery q(QSqlDatabase::database(kName));
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
                return false;
            }
        }
        return true;
    }
    QStringList rows(const QString& select) {
        QSqlQuery q(QSqlDatabase::database(kName));
        QStringList out;
        EXPECT_TRUE(q.exec(select)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) {
                fields << q.value(i).toString();
            }
            out << fields.join('|');
        }
        return out;
    }
    // Turns the open tables back into a file of the earlier schema, whose role names
    // were kept unique by an index on the service's upper().
    bool makeEarlierSchema() {
        return run({"drop index roles_nameupper", "alter table roles drop column nameupper",
                    "create unique index roles_name on roles (upper(name))"});
    }

    static constexpr const char* kName = "stock";
    QString tool_;
    QTemporaryDir dir_;
};

TEST_F(StockSqliteTest, FreshAndUpgradedFilesAreSoundAndEveryRowIsKept) {
    ASSERT_TRUE(openTables());
    ASSERT_TRUE(run({"insert into roles (name, nameupper) values ('Операторы', 'ОПЕРАТОРЫ')",
                     "insert into users (login, \"active\", rolecode) select 'ИВАНОВ', 'true', "
                     "code from roles where name = 'Операторы'"}));
    localtables::close(kName);
    EXPECT_EQ(stockCheck(), QStringLiteral("ok"));

    ASSERT_TRUE(openTables());
    ASSERT_TRUE(makeEarlierSchema());
    const QStringList roles = rows("select code, name from roles order by code");
    const QStringList users = rows("select code, login, rolecode from users order by code");
    const QStringList links = rows("select * from rolelinkrights order by coderole, coderight");
    localtables::close(kName);
    // What the stock tool made of such a file.
    EXPECT_NE(stockCheck(), QStringLiteral("ok"));

    QString error;
    ASSERT_TRUE(openTables(&error)) << error.toStdString();
    EXPECT_EQ(rows("select code, name from roles order by code"), roles);
    EXPECT_EQ(rows("select code, login, rolecode from users order by code"), users);
    EXPECT_EQ(rows("select * from rolelinkrights order by coderole, coderight"), links);
    EXPECT_EQ(rows("select nameupper from roles order by code"),
              QStringList({"ВСЕ ПРАВА", "ОПЕРАТОРЫ"}));
    EXPECT_EQ(rows("select count(*) from sqlite_master where sql like '%upper(%'"),
              QStringList("0"));
    // The names still collide without regard to case.
    EXPECT_FALSE(
        QSqlQuery(QSqlDatabase::database(kName))
            .exec("insert into roles (name, nameupper) values ('операторы', 'ОПЕРАТОРЫ')"));
    localtables::close(kName);
    EXPECT_EQ(stockCheck(), QStringLiteral("ok"));

    // A second start finds nothing to upgrade.
    ASSERT_TRUE(openTables());
    EXPECT_EQ(rows("select count(*) from roles"), QStringList("2"));
    localtables::close(kName);
}

TEST_F(StockSqliteTest, AnUpgradeThatCannotBeDoneLeavesTheFileAsItWas) {
    ASSERT_TRUE(openTables());
    // Names that differ only in case, which the earlier index would not have let in.
    ASSERT_TRUE(makeEarlierSchema());
    ASSERT_TRUE(run({"drop index roles_name", "insert into roles (name) values ('Операторы')",
                     "insert into roles (name) values ('операторы')"}));
    localtables::close(kName);

    QString error;
    EXPECT_FALSE(openTables(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains(kName));

    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
    raw.setDatabaseName(file());
    ASSERT_TRUE(raw.open());
    {
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("select count(*) from roles") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 3);
        ASSERT_TRUE(q.exec("select count(*) from pragma_table_info('roles') where "
                           "name = 'nameupper'") &&
                    q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase("raw");
}

// A file with the write-ahead log and its index that a writer left beside it.
class FileWithLogTest : public ::testing::Test {
protected:
    static constexpr int kLoggedRows = 200;

    // Rows of the service's event log, one statement each.
    static QStringList events() {
        QStringList statements;
        for (int i = 0; i < kLoggedRows; ++i) {
            statements << QStringLiteral(
                              "insert into eventlog (date_time, msg) values ('2026-01-01', "
                              "'event %1')")
                              .arg(i);
        }
        return statements;
    }

    // New folders for the file as its writer made it and for the copy the service is given.
    void newFolders(const QString& name) {
        made_ = root_.filePath(name + QStringLiteral("/made"));
        folder_ = root_.filePath(name + QStringLiteral("/folder"));
        ASSERT_TRUE(QDir().mkpath(made_) && QDir().mkpath(folder_));
    }
    // Puts a new file of the service's, as it leaves it closed, where the writer makes its file.
    void madeByTheService() {
        const QString made = root_.filePath(QStringLiteral("service"));
        const QString file = QDir(made).filePath(QString::fromLatin1(localtables::kFileName));
        if (!QFileInfo::exists(file)) {
            ASSERT_TRUE(QDir().mkpath(made));
            ASSERT_TRUE(localtables::open("made", made, "tulpo", nullptr));
            localtables::close("made");
        }
        ASSERT_TRUE(QFile::copy(file, source()));
    }
    QString source(const QString& name = {}) const {
        return QDir(made_).filePath(QString::fromLatin1(localtables::kFileName) + name);
    }
    QString target(const QString& name = {}) const {
        return QDir(folder_).filePath(QString::fromLatin1(localtables::kFileName) + name);
    }

    // Writes the statements to the source file in WAL mode with no checkpoint (nor a wait for
    // the disk at each commit: what is copied is what the writer wrote), then copies
    // the file, its log and the log's index while the writer still holds them, as a
    // crash or a copy of a running program leaves them.
    void writeLogged(const QStringList& statements, bool keepLog) {
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
            writer.setDatabaseName(source());
            ASSERT_TRUE(writer.open());
            QSqlQuery q(writer);
            for (const QString& s :
                 QStringList{"pragma journal_mode = wal", "pragma wal_autocheckpoint = 0",
                             "pragma synchronous = off"} +
                     statements) {
                ASSERT_TRUE(q.exec(s)) << s.toStdString() << q.lastError().text().toStdString();
            }
            if (keepLog) {
                ASSERT_GT(QFileInfo(source("-wal")).size(), 0);
                for (const QString& name :
                     {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                    ASSERT_TRUE(QFile::copy(source(name), target(name)));
                }
            }
            q.finish();
            writer.close();
        }
        QSqlDatabase::removeDatabase("writer");
        if (!keepLog) {
            ASSERT_TRUE(QFile::copy(source(), target()));
        }
    }

    // The page of `table` in the source file, counted from 1.
    int rootPage(const QString& table) {
        int page = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "pages");
            db.setDatabaseName(source());
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare("select rootpage from sqlite_master where name = ?");
                q.addBindValue(table);
                if (q.exec() && q.next()) {
                    page = q.value(0).toInt();
                }
            }
        }
        QSqlDatabase::removeDatabase("pages");
        return page;
    }

    // Every file of the folder with the sha256 of its bytes.
    QStringList folderFiles() const {
        QStringList out;
        for (const QFileInfo& f : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile file(f.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            out << f.fileName() + ' ' +
                       QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        return out;
    }

    QTemporaryDir root_;
    QString made_;
    QString folder_;
};

TEST_F(FileWithLogTest, ARefusedOneKeepsEveryByteItsLogAndIndexIncluded) {
    QStringList rows;
    for (int i = 0; i < kLoggedRows; ++i) {
        rows << QStringLiteral("insert into notes values ('note %1')").arg(i);
    }
    const QString noWrite = QStringLiteral("takes no write: disk I/O error (") +
                            qt_error_string(EFBIG) + QLatin1Char(')');
    constexpr qint64 kNoLimit = -1;
    struct Case {
        const char* what;
        bool ours;     // the service's own file (with logged events), else another program's
        bool damaged;  // a page of the service's file overwritten
        bool keepLog;
        // A file size limit while the file is opened, this far past the log's length (or past
        // nothing, with no log): the log cannot grow, and a write is refused part way.
        qint64 limitPastLog;
        QString said;
    };
    const Case cases[] = {
        {"another program's file with its log", false, false, true, kNoLimit,
         "is no database of this service (it has no table \"roles\"); nothing in it was changed"},
        {"the service's file damaged, with its log", true, true, true, kNoLimit,
         "is damaged (pragma quick_check: "},
        {"the service's file damaged, closed cleanly", true, true, false, kNoLimit,
         "is damaged (pragma quick_check: "},
        // Every file at its size limit: closing the write's connection folded the log into the
        // file and removed the log and its index.
        {"the service's file with its log at its size limit", true, false, true, 0, noWrite},
        {"the service's file with a limit inside the log's next page", true, false, true, 100,
         noWrite},
        {"the service's file closed cleanly, a limit inside its log's first page", true, false,
         false, 4096, noWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newFolders(QString::fromLatin1(c.what));
        if (c.ours) {
            madeByTheService();
        }
        writeLogged(
            c.ours ? events() : QStringList("create table notes (text varchar(100))") + rows,
            c.keepLog);
        if (c.damaged) {
            // The rights' page, which the logged rows do not touch, as the file has it.
            const int page = rootPage("rights");
            ASSERT_GT(page, 1);
            QFile db(target());
            ASSERT_TRUE(db.open(QIODevice::ReadWrite));
            ASSERT_TRUE(db.seek(qint64(page - 1) * 4096));
            db.write(QByteArray(512, '\x5a'));
        }
        if (c.keepLog) {
            ASSERT_TRUE(QFile::exists(target("-wal")) && QFile::exists(target("-shm")));
        }
        const std::string before = folderFiles().join('\n').toStdString();

        QString error;
        bool opened = true;
        if (c.limitPastLog == kNoLimit) {
            opened = localtables::open("refused", folder_, "tulpo", &error);
        } else {
            FileSizeLimit limit(QFileInfo(target("-wal")).size() + c.limitPastLog);
            opened = localtables::open("refused", folder_, "tulpo", &error);
        }
        EXPECT_FALSE(opened);
        EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
        EXPECT_FALSE(QSqlDatabase::contains("refused"));
        EXPECT_EQ(folderFiles().join('\n').toStdString(), before);
        if (c.limitPastLog != kNoLimit) {
            // Nothing was lost: without the limit the file is taken with every logged row.
            ASSERT_TRUE(localtables::open("taken", folder_, "tulpo", &error))
                << error.toStdString();
            QSqlQuery q(QSqlDatabase::database("taken"));
            ASSERT_TRUE(q.exec("select count(*) from eventlog") && q.next());
            EXPECT_EQ(q.value(0).toInt(), kLoggedRows);
            q.finish();
            localtables::close("taken");
        }
    }
}

// A file in rollback-journal mode whose writer stopped in the middle of a transaction, some
// of its pages already written: SQLite puts the file back from the journal before anyone
// reads it. Read without the journal, the file is half of that transaction (here: without
// "roles", which the transaction renamed); it is refused, naming the journal, and taken once
// SQLite has rolled it back.
TEST_F(FileWithLogTest, OneWhoseWriterStoppedMidTransactionIsRefusedByItsJournal) {
    newFolders("journal");
    madeByTheService();
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
        writer.setDatabaseName(source());
        ASSERT_TRUE(writer.open());
        QSqlQuery q(writer);
        ASSERT_TRUE(q.exec("pragma journal_mode = delete"));
        q.finish();
        const QByteArray committed = bytes(source());
        // A small cache: SQLite writes changed pages into the file before the commit.
        for (const QString& s : QStringList{"pragma cache_size = 10", "begin",
                                            "alter table roles rename to roles_before"} +
                                    events() + events() + events()) {
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << q.lastError().text().toStdString();
        }
        ASSERT_GT(QFileInfo(source("-journal")).size(), 0);
        ASSERT_NE(bytes(source()), committed);
        for (const QString& name : {QString(), QStringLiteral("-journal")}) {
            ASSERT_TRUE(QFile::copy(source(name), target(name)));
        }
        q.exec("rollback");
        writer.close();
    }
    QSqlDatabase::removeDatabase("writer");
    const std::string before = folderFiles().join('\n').toStdString();

    QString error;
    EXPECT_FALSE(localtables::open("refused", folder_, "tulpo", &error));
    EXPECT_EQ(error.toStdString(),
              "SecretaryVelmor.db has an unfinished transaction in SecretaryVelmor.db-journal "
              "(its writer stopped part way); nothing in it was changed: roll it back with "
              "sqlite3 SecretaryVelmor.db \"pragma quick_check\" run as the service's user");
    EXPECT_FALSE(QSqlDatabase::contains("refused"));
    EXPECT_EQ(folderFiles().join('\n').toStdString(), before);

    // What the stock tool does when it reads the file: the transaction rolled back.
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
        reader.setDatabaseName(target());
        ASSERT_TRUE(reader.open());
        QSqlQuery q(reader);
        ASSERT_TRUE(q.exec("pragma quick_check") && q.next());
        EXPECT_EQ(q.value(0).toString(), "ok");
        q.finish();
        reader.close();
    }
    QSqlDatabase::removeDatabase("reader");
    EXPECT_FALSE(QFile::exists(target("-journal")));
    ASSERT_TRUE(localtables::open("taken", folder_, "tulpo", &error)) << error.toStdString();
    {
        QSqlQuery q(QSqlDatabase::database("taken"));
        ASSERT_TRUE(q.exec("select name from roles") && q.next());
        EXPECT_EQ(q.value(0).toString(), builtin::kAllRightsRole);
        ASSERT_TRUE(q.exec("select count(*) from eventlog") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    localtables::close("taken");
}

// Another program reading the file as the service starts (an online backup, the stock tool):
// the file cannot be held alone, and the write is tried beside that program.
TEST_F(FileWithLogTest, OneThatAnotherProgramReadsIsTaken) {
    newFolders("read");
    madeByTheService();
    writeLogged(events(), true);
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
    reader.setDatabaseName(target());
    ASSERT_TRUE(reader.open());
    {
        QSqlQuery q(reader);
        ASSERT_TRUE(q.exec("select count(*) from eventlog") && q.next());
        EXPECT_EQ(q.value(0).toInt(), kLoggedRows);
    }
    QString error;
    EXPECT_TRUE(localtables::open("taken", folder_, "tulpo", &error)) << error.toStdString();
    localtables::close("taken");
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase("reader");
}

// A file whose tables are still all in its log (a crash before the first checkpoint) is
// this service's, and is taken with every row of its log.
TEST_F(FileWithLogTest, ATakenOneHasTheTablesAndRowsOfItsLog) {
    newFolders("taken");
    QStringList roles;
    for (int i = 0; i < kLoggedRows; ++i) {
        roles << QStringLiteral("insert into roles (name, nameupper) values ('r%1', 'R%1')").arg(i);
    }
    writeLogged(localtables::schema() + roles, true);
    QString error;
    bool created = true;
    ASSERT_TRUE(localtables::open("taken", folder_, "tulpo", &error, &created))
        << error.toStdString();
    EXPECT_FALSE(created);
    {
        QSqlQuery q(QSqlDatabase::database("taken"));
        ASSERT_TRUE(q.exec("select count(*) from roles") && q.next());
        EXPECT_EQ(q.value(0).toInt(), kLoggedRows);
    }
    localtables::close("taken");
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

// A hash an older service made at another cost still matches, and is told apart from one
// of the cost new hashes have, so that it can be made again.
TEST(PasswordHashTest, AHashOfAnotherCostMatchesAndIsToBeMadeAgain) {
    char older[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(older, "SECRET1", 7, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    EXPECT_TRUE(verifyPassword(QString::fromLatin1(older), "secret1"));
    EXPECT_TRUE(needsRehash(QString::fromLatin1(older)));
    EXPECT_FALSE(needsRehash(hashPassword("Secret1")));
    EXPECT_FALSE(needsRehash("SECRET1"));  // not a hash: nothing to make again
}

}  // namespace
