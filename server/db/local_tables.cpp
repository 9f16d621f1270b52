#include "db/local_tables.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

#include "db/builtin_accounts.h"
#include "db/password_hash.h"
#include "db/sqlite_file_opens.h"
#include "files/read_regular.h"
#include "files/same_file.h"

namespace localtables {

namespace {

// upper() over the whole of Unicode; SQLite's own folds ASCII letters only.
void unicodeUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const QByteArray upper = QString::fromUtf8(text, size).toUpper().toUtf8();
    sqlite3_result_text(ctx, upper.constData(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

// concat(a, b, ...): the texts joined, nulls counting as empty (as on MS SQL Server).
void concatTexts(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])),
                       sqlite3_value_bytes(argv[i]));
        }
    }
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The SQLite connection under a QtSql one; null when it has none.
sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool registerFunctions(QSqlDatabase& db) {
    sqlite3* raw = handleOf(db);
    if (raw == nullptr) {
        return false;
    }
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function(raw, "upper", 1, flags, nullptr, unicodeUpper, nullptr,
                                   nullptr) == SQLITE_OK &&
           sqlite3_create_function(raw, "concat", -1, flags, nullptr, concatTexts, nullptr,
                                   nullptr) == SQLITE_OK;
}

bool exec(QSqlDatabase& db, const QString& statement, QString* error,
          const QVariantList& values = {}) {
    QSqlQuery q(db);
    bool ok = q.prepare(statement);
    if (ok) {
        for (const QVariant& v : values) {
            q.addBindValue(v);
        }
        ok = q.exec();
    }
    if (!ok && error) {
        *error = q.lastError().text() + QStringLiteral(" (") + statement + QLatin1Char(')');
    }
    return ok;
}

// What SQLite said about the statement that failed, without QtSql's words around it.
QString sqliteSaid(const QSqlQuery& q) {
    const QString said = q.lastError().databaseText();
    return said.isEmpty() ? q.lastError().text() : said;
}

// SQLite's (extended) result code for the statement that failed.
int sqliteCode(const QSqlQuery& q) {
    return q.lastError().nativeErrorCode().toInt();
}

// The names of the file's tables, lower-cased; false, with `why` and `code` set, when the file
// cannot be read as a database.
bool readTableNames(QSqlDatabase& db, QSet<QString>& names, QString& why, int& code) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
        why = sqliteSaid(q);
        code = sqliteCode(q);
        return false;
    }
    while (q.next()) {
        names.insert(q.value(0).toString().toLower());
    }
    return true;
}

// The first table of the schema that the file lacks; empty when it has them all.
QString missingTable(const QSet<QString>& names) {
    static const QRegularExpression created(QStringLiteral("^create table (\\w+) "));
    for (const QString& statement : schema()) {
        const QRegularExpressionMatch m = created.match(statement);
        if (m.hasMatch() && !names.contains(m.captured(1).toLower())) {
            return m.captured(1);
        }
    }
    return {};
}

// What SQLite's quick check of the file finds first; empty when it finds nothing.
QString damage(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma quick_check")) || !q.next()) {
        return sqliteSaid(q);
    }
    QString first = q.value(0).toString();
    return first == QLatin1String("ok")
               ? QString()
               : first.replace(QLatin1Char('\n'), QStringLiteral("; ")).left(200);
}

// A write that changes nothing the service keeps: the header's user version set to what it
// is. Empty when the file takes it, else why not (read-only, no room, a file size limit, a
// folder where the journal cannot be made, another program holding it), with the system's
// reason where there is one: SQLite says "disk I/O error" for most of them. `code` is SQLite's.
QString refusedWrite(QSqlDatabase& db, int& code) {
    QSqlQuery q(db);
    const auto refused = [&] {
        code = sqliteCode(q);
        const int system = sqlite3_system_errno(handleOf(db));
        return system == 0 ? sqliteSaid(q)
                           : QStringLiteral("%1 (%2)").arg(sqliteSaid(q), qt_error_string(system));
    };
    if (!q.exec(QStringLiteral("pragma user_version")) || !q.next()) {
        return refused();
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (!q.exec(QStringLiteral("pragma user_version = %1").arg(version))) {
        return refused();
    }
    return {};
}

// Whether the file is this service's database (or an empty one): checked before anything
// in it changes. `made` tells whether it holds no tables yet.
bool checkFile(QSqlDatabase& db, bool& made, QString& why) {
    const QString file = QString::fromLatin1(kFileName);
    QSet<QString> names;
    if (int code = SQLITE_OK; !readTableNames(db, names, why, code)) {
        // A rollback journal that its writer left part way through a transaction: SQLite puts
        // the file back from it before anyone reads it, which this connection may not do.
        why = code == SQLITE_READONLY_ROLLBACK
                  ? QStringLiteral(
                        "%1 has an unfinished transaction in %1-journal (its writer stopped part "
                        "way); nothing in it was changed: roll it back with sqlite3 %1 "
                        "\"pragma quick_check\" run as the service's user")
                        .arg(file)
                  : QStringLiteral("%1 cannot be read as a database: %2").arg(file, why);
        return false;
    }
    made = names.isEmpty();
    if (made) {
        return true;
    }
    if (const QString table = missingTable(names); !table.isEmpty()) {
        why = QStringLiteral(
                  "%1 is no database of this service (it has no table \"%2\"); "
                  "nothing in it was changed")
                  .arg(file, table);
        return false;
    }
    if (const QString found = damage(db); !found.isEmpty()) {
        why = QStringLiteral(
                  "%1 is damaged (pragma quick_check: %2); restore it from its "
                  "backup")
                  .arg(file, found);
        return false;
    }
    return true;
}

// Commits the transaction when every statement went well, rolls it back otherwise.
bool endTransaction(QSqlDatabase& db, bool ok, QString* error) {
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

bool createAndFill(QSqlDatabase& db, const QString& superuserPassword, QString* error) {
    const QString hash = hashPassword(superuserPassword);
    if (hash.isEmpty()) {
        *error = QStringLiteral("password hashing failed");
        return false;
    }
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    bool ok = true;
    for (const QString& statement : schema()) {
        ok = ok && exec(db, statement, error);
    }
    const QStringList& rights = builtin::rightNames();
    for (int i = 0; ok && i < rights.size(); ++i) {
        ok = exec(db, QStringLiteral("insert into rights (code, name) values (?, ?)"), error,
                  {i + 1, rights[i]});
    }
    ok = ok && exec(db, QStringLiteral("insert into roles (name, nameupper) values (?, ?)"), error,
                    {builtin::kAllRightsRole, QString(builtin::kAllRightsRole).toUpper()});
    ok = ok && exec(db,
                    QStringLiteral("insert into rolelinkrights (coderole, coderight) "
                                   "select r.code, g.code from roles r, rights g "
                                   "where r.name = ? order by g.code"),
                    error, {builtin::kAllRightsRole});
    ok = ok && exec(db,
                    QStringLiteral("insert into users (login, parole, fam, im, ot, notice, "
                                   "\"active\", rolecode, maxlength, mailno, mailpassword) "
                                   "select ?, ?, '', '', '', '', 'true', code, ?, null, '' "
                                   "from roles where name = ?"),
                    error,
                    {builtin::kSuperuserLogin, hash, builtin::kSuperuserMaxLength,
                     builtin::kAllRightsRole});
    return endTransaction(db, ok, error);
}

// Files made before role names had their upper-cased copy kept their uniqueness in
// an index on the service's own upper(), which no other SQLite can check or rebuild.
// Moves them, in one transaction, to the plain column and index of the schema.
bool upgradeRoleNames(QSqlDatabase& db, QString* error) {
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral(
            "select count(*) from pragma_table_info('roles') where name = 'nameupper'")) ||
        !probe.next()) {
        *error = probe.lastError().text();
        return false;
    }
    const bool upToDate = probe.value(0).toInt() > 0;
    probe.finish();
    if (upToDate) {
        return true;
    }
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    const bool ok =
        exec(db, QStringLiteral("drop index if exists roles_name"), error) &&
        exec(db,
             QStringLiteral(
                 "alter table roles add column nameupper varchar(20) not null default ''"),
             error) &&
        exec(db, QStringLiteral("update roles set nameupper = upper(name)"), error) &&
        exec(db, QStringLiteral("create unique index roles_nameupper on roles (nameupper)"), error);
    return endTransaction(db, ok, error);
}

}  // namespace

const QStringList& schema() {
    static const QStringList statements = {
        // nameupper: the name upper-cased by the service (Unicode), so that names that
        // differ only in case collide in a plain index that any SQLite can check.
        QStringLiteral("create table roles (code integer primary key autoincrement, "
                       "name varchar(20) not null, nameupper varchar(20) not null default '')"),
        QStringLiteral("create unique index roles_nameupper on roles (nameupper)"),
        QStringLiteral("create table rights (code integer primary key, "
                       "name varchar(100) not null)"),
        QStringLiteral("create table rolelinkrights (coderole integer not null, "
                       "coderight integer not null)"),
        QStringLiteral("create index rolelinkrights_role on rolelinkrights (coderole)"),
        QStringLiteral(
            "create table users (code integer primary key autoincrement, "
            "login varchar(20) not null, parole varchar(128), fam varchar(30), im varchar(30), "
            "ot varchar(30), notice varchar(50), "
            "\"active\" varchar(5) not null default 'false' check (\"active\" in ('true', "
            "'false')), "
            "rolecode integer, maxlength text, mailno varchar(5), mailpassword varchar(128))"),
        QStringLiteral("create unique index users_login on users (login)"),
        QStringLiteral("create unique index users_mailno on users (mailno) "
                       "where mailno is not null and mailno <> ''"),
        QStringLiteral("create index users_role on users (rolecode)"),
        QStringLiteral(
            "create table programs (code integer primary key autoincrement, "
            "name varchar(30) not null, notice varchar(50), "
            "IsExclusive varchar(5) not null default 'false' check (IsExclusive in ('true', "
            "'false')), "
            "OutputOn varchar(5) not null default 'true' check (OutputOn in ('true', 'false')), "
            "DTFMDetectOn varchar(5) not null default 'true' check (DTFMDetectOn in ('true', "
            "'false')), "
            "WaitMessage integer not null default 100, PlayOverlap integer not null default 500, "
            "DialTone varchar(5) not null default 'false' check (DialTone in ('true', 'false')), "
            "commands blob, links blob, treemenu blob, tree blob)"),
        QStringLiteral("create unique index programs_name on programs (name)"),
        QStringLiteral("create table Subroutines (code integer primary key autoincrement, "
                       "name varchar(30) not null, notice varchar(50), commands blob, "
                       "links blob)"),
        QStringLiteral("create unique index subroutines_name on Subroutines (name)"),
        QStringLiteral("create table AudioFiles (NameInServer varchar(255) not null, "
                       "NameInClient varchar(255) not null, IDPrg integer not null)"),
        QStringLiteral("create index audiofiles_prg on AudioFiles (IDPrg, NameInClient)"),
        QStringLiteral(
            "create table voicemail (code integer primary key autoincrement, "
            "usercode integer not null, date_time text, \"length\" text, "
            "abonentnumber varchar(50), "
            "washear varchar(5) not null default 'false' check (washear in ('true', 'false')), "
            "filename varchar(255))"),
        QStringLiteral("create index voicemail_user on voicemail (usercode)"),
        QStringLiteral("create index voicemail_file on voicemail (filename)"),
        QStringLiteral("create table eventlog (code integer primary key autoincrement, "
                       "date_time text not null, msgtypecode integer, msgcode integer, "
                       "channelcode integer, msg text, MsgWithCmd integer, \"message\" text)"),
        QStringLiteral("create index eventlog_date on eventlog (date_time)"),
        QStringLiteral("create index eventlog_channel on eventlog (channelcode, date_time)"),
        QStringLiteral(
            "create table channellist (code integer primary key autoincrement, "
            "devicename varchar(64) not null, channelhardname varchar(36) not null, "
            "channelusername varchar(36), programcode integer, "
            "secretaryactive varchar(5) not null default 'false' check (secretaryactive in "
            "('true', 'false')), "
            "deviceactive varchar(5) not null default 'false' check (deviceactive in ('true', "
            "'false')), "
            "IsStartedByHand varchar(5) not null default 'false' check (IsStartedByHand in "
            "('true', 'false')), "
            "LineState integer not null default 3, WasStart text)"),
        QStringLiteral("create index channellist_names on channellist (devicename, "
                       "channelhardname)"),
        QStringLiteral("create index channellist_hardname on channellist (channelhardname)"),
        QStringLiteral("create index channellist_program on channellist (programcode)"),
        QStringLiteral(
            "create table plans (ID integer primary key autoincrement, plantype integer not null, "
            "days integer not null default 0, DTStart text, DTStop text, DTDuring text, "
            "IsOn varchar(5) not null default 'false' check (IsOn in ('true', 'false')), "
            "ChannelID integer not null, prgID integer not null)"),
        QStringLiteral("create index plans_channel on plans (ChannelID)"),
        QStringLiteral("create index plans_program on plans (prgID)"),
    };
    return statements;
}

namespace {

// SQLite's memory statistics take one process-wide lock on every allocation, which
// the reply workers' connections would all queue on; the service reads none of them.
// Switched off once, before SQLite starts (a later call is refused and changes nothing).
void withoutMemoryStatistics() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)once;
}

// "SecretaryVelmor.db is not a regular file (a FIFO)".
QString notRegularText(mode_t type) {
    files::ReadRefusal refusal;
    refusal.type = type;
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kFileName), refusal.text());
}

// Why the file SQLite opened for `db` (as `watch` saw it) is not to be read: no regular file, or
// not the file `checked` before; empty when it is. An open that failed is looked at too: it may
// have failed on a FIFO put there since the check.
QString wrongFileOpened(const QSqlDatabase& db, const sqlitefiles::Watch& watch,
                        const std::optional<struct stat>& checked) {
    sqlite3* handle = db.isOpen() ? handleOf(db) : nullptr;
    const char* name = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    const std::optional<struct stat> opened = name ? watch.opened(name) : std::nullopt;
    if (opened && !S_ISREG(opened->st_mode)) {
        return notRegularText(opened->st_mode & S_IFMT);
    }
    if (opened && checked && !wholefile::sameFile(*opened, *checked)) {
        return QStringLiteral("%1 was replaced by another file while it was opened")
            .arg(QString::fromLatin1(kFileName));
    }
    if (!handle && watch.openedNotRegular()) {
        return notRegularText(*watch.openedNotRegular());
    }
    return {};
}

enum class Connected {
    Yes,
    Refused,    // `why` is SQLite's reason
    WrongFile,  // `why` says what the file is: no regular file, or not the file checked
};

// Adds and opens the connection with the functions the statements use: to the file at
// `path`, or, when `readOnlyUri` is given, to that URI read-only. The file SQLite opens must
// be a regular file, and the file `checked` before when that is given.
Connected connect(const QString& connectionName, const QString& path, QString& why,
                  const QString& readOnlyUri = {},
                  const std::optional<struct stat>& checked = std::nullopt) {
    withoutMemoryStatistics();
    sqlitefiles::install();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (readOnlyUri.isEmpty()) {
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(readOnlyUri);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    }
    const sqlitefiles::Watch watch;
    const bool open = db.open();
    if (const QString wrong = wrongFileOpened(db, watch, checked); !wrong.isEmpty()) {
        why = wrong;
        return Connected::WrongFile;
    }
    if (!open) {
        why = db.lastError().text();
        return Connected::Refused;
    }
    if (!registerFunctions(db)) {
        why = QStringLiteral("cannot register SQL functions");
        return Connected::Refused;
    }
    return Connected::Yes;
}

// The file at `path` for a connection that changes nothing of it nor of what lies beside
// it. A read-only connection alone is not enough: with a write-ahead log beside the file it
// rebuilds the log's index in the "-shm" file, and to a file in WAL mode without a log it
// makes an empty log and index, and leaves them.
QString readOnlyUri(const QString& path) {
    QUrlQuery query;
    const bool log = QFileInfo::exists(path + QStringLiteral("-wal"));
    if (!log && !QFileInfo::exists(path + QStringLiteral("-journal"))) {
        // Nothing beside it to read: SQLite reads the file alone and makes nothing beside it.
        query.addQueryItem(QStringLiteral("immutable"), QStringLiteral("1"));
    } else if (log && QFileInfo::exists(path + QStringLiteral("-shm"))) {
        // The log's index is read, never written: SQLite builds its own in memory when it
        // cannot trust the file's.
        query.addQueryItem(QStringLiteral("readonly_shm"), QStringLiteral("1"));
    }
    // A log without its index: SQLite makes the index (it cannot read the log without one);
    // the file and its log stay as they were. A rollback journal is looked at as SQLite looks
    // at it before any read: one that its writer left part way is refused (checkFile).
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(query);
    return uri.toString(QUrl::FullyEncoded);
}

// Whether the file at `path` (the file `checked`) may be taken (see checkFile), read on a
// connection that cannot change it, so that a refused file keeps every byte, its log included.
bool inspect(const QString& connectionName, const QString& path, const struct stat& checked,
             bool& made, QString& why) {
    const QString name = connectionName + QStringLiteral(" (check)");
    const Connected connected = connect(name, path, why, readOnlyUri(path), checked);
    bool ok = connected == Connected::Yes;
    if (connected == Connected::Refused) {
        why = QStringLiteral("%1 cannot be read as a database: %2")
                  .arg(QString::fromLatin1(kFileName), why);
    } else if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        ok = checkFile(db, made, why);
    }
    close(name);
    return ok;
}

// Puts the write-ahead log at `log` back to the length it had, `before` (-1: there was none).
// A refused write may have left part of a frame past its end, or a log of its own: SQLite
// ignores both, but they are not what the file had.
void restoreLog(const QString& log, qint64 before) {
    if (before < 0) {
        QFile::remove(log);
    } else if (const QFileInfo now(log); now.exists() && now.size() != before) {
        QFile::resize(log, before);
    }
}

// Tries the write of refusedWrite() on a connection of its own; empty when the file takes it.
// SQLite changes what lies beside a file in WAL mode when it opens it first (it rebuilds the
// log's index, the "-shm" file) and when it closes it last (it folds the log into the file and
// removes both). This connection never folds the log in when it closes; `alone`, it holds the
// file for itself and keeps the log's index in memory, and puts the log back (restoreLog)
// after a refused write while it still holds the file, so that a refusal changes nothing.
// Another program that has the file open keeps it from being held alone (`busy`); beside that
// program the index is kept live by it and the log is written by both: they are left to SQLite.
QString tryWrite(const QString& name, const QString& path,
                 const std::optional<struct stat>& checked, bool alone, bool& busy,
                 bool& wrongFile) {
    const QString log = path + QStringLiteral("-wal");
    const qint64 logLength = QFileInfo::exists(log) ? QFileInfo(log).size() : -1;
    QString why;
    int code = SQLITE_OK;
    const Connected connected = connect(name, path, why, {}, checked);
    wrongFile = connected == Connected::WrongFile;
    if (connected == Connected::Yes) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        sqlite3_db_config(handleOf(db), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QSqlQuery setUp(db);
        if (alone && !(setUp.exec(QStringLiteral("pragma busy_timeout = 0")) &&
                       setUp.exec(QStringLiteral("pragma locking_mode = exclusive")))) {
            why = sqliteSaid(setUp);
        } else {
            setUp.finish();
            why = refusedWrite(db, code);
        }
        busy = (code & 0xff) == SQLITE_BUSY;
        if (alone && !why.isEmpty() && !busy) {
            restoreLog(log, logLength);
        }
    }
    close(name);
    return why;
}

// Whether the file at `path` takes a write (see tryWrite): empty when it does, else why not,
// with `wrongFile` set when that is said of the file itself. Where the file system cannot lock
// files, SQLite calls every lock "busy": that is not waited out a second time.
QString writeCheck(const QString& connectionName, const QString& path,
                   const std::optional<struct stat>& checked, bool& wrongFile) {
    const QString name = connectionName + QStringLiteral(" (write check)");
    const sqlitefiles::Watch watch;
    bool busy = false;
    const QString why = tryWrite(name, path, checked, true, busy, wrongFile);
    return busy && !watch.locksRefused() ? tryWrite(name, path, checked, false, busy, wrongFile)
                                         : why;
}

}  // namespace

bool open(const QString& connectionName, const QString& folder, const QString& superuserPassword,
          QString* error, bool* created) {
    QString ignored;
    QString& why = error ? *error : ignored;
    if (!QDir(folder).exists()) {
        why = QStringLiteral("folder not found: ") + folder;
        return false;
    }
    // SQLite opens a file it may not write read-only without a word, and then leaves its
    // journal files beside it: such a file is refused before SQLite opens it. So is a FIFO or a
    // device, at once and said as what it is: SQLite would wait on a FIFO for ever. The check is
    // made on the file's own descriptor, opened without waiting, and every connection below
    // must open that same file: the descriptor is held until the last of them has opened it, so
    // that its inode cannot be given to another file meanwhile. It is closed before that
    // connection takes any lock: closing a file drops every lock this process holds on it.
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    files::ReadRefusal refusal;
    wholefile::UniqueFd checkedFd = files::openRegularFd(path, &refusal, O_RDWR);
    std::optional<struct stat> checked;
    if (struct stat st{}; checkedFd.valid() && ::fstat(checkedFd.get(), &st) == 0) {
        checked = st;
    } else if (refusal.notRegular()) {
        why = notRegularText(refusal.type);
        return false;
    } else if (!refusal.notThere()) {
        why = QStringLiteral("%1 takes no write: %2")
                  .arg(QString::fromLatin1(kFileName),
                       qt_error_string(checkedFd.valid() ? errno : refusal.error));
        return false;
    }
    const sqlitefiles::Watch watch;
    bool made = true;
    bool ok = !checked || inspect(connectionName, path, *checked, made, why);
    if (ok) {
        bool wrongFile = false;
        if (const QString refused = writeCheck(connectionName, path, checked, wrongFile);
            !refused.isEmpty()) {
            why = wrongFile ? refused
                            : QStringLiteral("%1 takes no write: %2")
                                  .arg(QString::fromLatin1(kFileName), refused);
            ok = false;
        }
    }
    if (ok) {
        ok = connect(connectionName, path, why, {}, checked) == Connected::Yes;
    }
    checkedFd.reset();
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (QSqlQuery wal(db); !wal.exec(QStringLiteral("pragma journal_mode = wal"))) {
            why = wal.lastError().text();
            ok = false;
        }
        if (ok) {
            ok = made ? createAndFill(db, superuserPassword, &why) : upgradeRoleNames(db, &why);
        }
    }
    if (!ok && watch.locksRefused()) {
        why = QStringLiteral(
                  "%1 cannot be locked: the file system does not support file locks "
                  "(%2)")
                  .arg(QString::fromLatin1(kFileName), qt_error_string(ENOLCK));
    }
    if (created) {
        *created = ok && made;
    }
    if (!ok) {
        close(connectionName);
    }
    return ok;
}

bool openReader(const QString& connectionName, const QString& folder, QString* error) {
    QString ignored;
    QString& why = error ? *error : ignored;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    bool ok = QFileInfo::exists(path) && connect(connectionName, path, why) == Connected::Yes;
    if (ok) {
        // Readers only read. Their large reads (a month of the event log) are sorted in
        // memory (SQLite's sorter keeps to the page cache's size before it spills to
        // temporary files), and the file is read through a mapping that stays in place
        // from one request to the next, not copied page by page into each reader's cache.
        QSqlQuery readOnly(QSqlDatabase::database(connectionName, false));
        ok = readOnly.exec(QStringLiteral("pragma query_only = 1")) &&
             readOnly.exec(QStringLiteral("pragma cache_size = -65536")) &&
             readOnly.exec(QStringLiteral("pragma mmap_size = 1073741824"));
        if (!ok) {
            why = readOnly.lastError().text();
        }
    } else if (why.isEmpty()) {
        why = QStringLiteral("no database in ") + folder;
    }
    if (!ok) {
        close(connectionName);
    }
    return ok;
}

void close(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

}  // namespace localtables
