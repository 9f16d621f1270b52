/*
 * Connects the service to MS SQL Server through QtSql's ODBC driver and FreeTDS. The free
 * functions in sqlserver turn the settings into a brace-quoted ODBC connection string, load T-SQL
 * scripts with the database name put in, and open a named QtSql connection that then runs one
 * batch of session settings. SqlServerLink owns one named connection. TryConnectSQLServer reads
 * the settings from the config and retries DoADOConnectMaster until the time-out. It then looks
 * the database up in sys.databases, runs CheckTables or CreateDB on that master connection, and
 * finally reconnects to the database itself. open always closes and removes the previous
 * connection first, so only one QtSql connection of that name is live at a time.
 */
#include "db/sql_server_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "config/service_config.h"
#include "db/my_query.h"
#include "db/password_hash.h"
#include "files/read_regular.h"
#include "log/service_log.h"
#include "time/clock.h"
#include "time/clock_timer.h"

namespace sqlserver {

QString dataSource(const QString& serverName) {
    QString source = serverName.trimmed();
    // "host,port" (SQL Server's own notation, which FreeTDS reads too) names the
    // server fully; only a bare name is an instance on this machine.
    if (!source.contains(QLatin1Char('\\')) && !source.contains(QLatin1Char(','))) {
        source = QStringLiteral(".\\") + source;
    }
    // The host ends at the first backslash, or else at the first comma. After the prefixing above,
    // at least one of them is present.
    qsizetype hostEnd = source.indexOf(QLatin1Char('\\'));
    if (hostEnd < 0) {
        hostEnd = source.indexOf(QLatin1Char(','));
    }
    const QString host = source.left(hostEnd);
    // An empty host, as in ",1433" or "\NAME", is taken as this machine too; mid(hostEnd) keeps
    // the separator and whatever follows it.
    if (host == QLatin1String(".") || host.isEmpty()) {
        source = QStringLiteral("localhost") + source.mid(hostEnd);
    }
    return source;
}

QString quoteValue(const QString& value) {
    QString v = value;
    // Doubling "}" lets "p}w" travel as "{p}}w}". A ";" inside the braces is then part of the
    // value, not a separator between keywords.
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString connectionString(const SqlServerSettings& s, const QString& catalog) {
    QString text = QStringLiteral("DRIVER=") + quoteValue(QString::fromLatin1(kOdbcDriver)) +
                   QStringLiteral(";SERVER=") + quoteValue(dataSource(s.serverName)) +
                   QStringLiteral(";DATABASE=") + quoteValue(catalog);
    // With Windows authentication neither UID nor PWD is written, so the login and password in the
    // settings play no part in the string.
    if (s.winNtAuthorize) {
        text += QStringLiteral(";Trusted_Connection=Yes");
    } else {
        text += QStringLiteral(";UID=") + quoteValue(s.login) + QStringLiteral(";PWD=") +
                quoteValue(s.password);
    }
    text += QStringLiteral(";ClientCharset=UTF-8");
    return text;
}

bool isPlainIdentifier(const QString& name) {
    // The expression is compiled once. The {0,127} after the first character caps a name at 128
    // characters, and the ASCII classes turn away Cyrillic letters.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return re.match(name).hasMatch();
}

QStringList loadScript(const QString& path, const QString& databaseName, bool* ok) {
    // The service folder's copy is an administrator's: a FIFO there is refused, never waited on.
    files::ReadRefusal refusal;
    // An unreadable or refused file sets ok to false and returns an empty list; the refusal reason
    // is not used further.
    const std::optional<QByteArray> bytes = files::readRegular(path, &refusal);
    *ok = bytes.has_value();
    if (!bytes) {
        return {};
    }
    QString text = QString::fromUtf8(*bytes);
    // Dropping CR first makes CRLF and LF files split into the same lines. One trailing newline is
    // removed so that the split does not end in an empty line.
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // The name is put in as plain text with no quoting; TryConnectSQLServer checks it with
        // isPlainIdentifier before it gets this far.
        line.replace(QStringLiteral(":DB_NAME"), databaseName);
    }
    return lines;
}

}  // namespace sqlserver

namespace {

// The routine name that logLine stamps on every start-up message.
const QString kRoutine = QStringLiteral("ServiceExecute:TryConnectSQLServer");
const QString kDebug = QStringLiteral("Отладка");
const QString kError = QStringLiteral("Ошибка");
// Carriage return, used as the line break inside multi-line log messages.
const QChar kCr(13);

void logLine(const QString& type, const QString& params, const QString& message) {
    WriteLogMsg(type, kRoutine, params, message);
}

QString boolText(bool v) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// The log text for a failed statement: the statement in quotes, then the server's message,
// separated by CRs.
QString queryFailure(const QString& statement, const QString& message) {
    return QStringLiteral("Ошибка при выполнении запроса!") + kCr + QStringLiteral("Запрос: \"") +
           statement + QLatin1Char('"') + kCr + QStringLiteral("Сообщение сервера: ") + message;
}

// The session settings that quoted column names, filtered indexes and null
// handling of the statements rely on, whatever the driver's defaults are.
const char* kSessionSettings =
    "set quoted_identifier on; set ansi_nulls on; set ansi_padding on; set ansi_warnings on; "
    "set concat_null_yields_null on; set arithabort on; set dateformat ymd";

}  // namespace

SqlServerLink::SqlServerLink(const QString& connectionName, const QString& serviceDir)
    : connectionName_(connectionName), serviceDir_(serviceDir) {}

// Closing here removes the named connection from QtSql when the link goes away.
SqlServerLink::~SqlServerLink() {
    close();
}

bool SqlServerLink::isOpen() const {
    return QSqlDatabase::contains(connectionName_) &&
           QSqlDatabase::database(connectionName_, false).isOpen();
}

void SqlServerLink::close() {
    if (!QSqlDatabase::contains(connectionName_)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

bool SqlServerLink::open(const QString& catalog, QString* error) {
    // Closing first lets openConnection add the same name afresh. After a failed open, the added
    // but unopened connection stays registered until the next close.
    close();
    return sqlserver::openConnection(connectionName_, settings_, catalog, error);
}

bool SqlServerLink::openReader(const QString& connectionName, QString* error) const {
    // Uses the stored settings under the caller's connection name, so this link's own connection
    // is not touched.
    return sqlserver::openConnection(connectionName, settings_, settings_.databaseName, error);
}

namespace sqlserver {

bool openConnection(const QString& connectionName, const SqlServerSettings& settings,
                    const QString& catalog, QString* error) {
    // addDatabase under a name that already exists replaces that connection, which is why open
    // closes before calling here.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    db.setDatabaseName(connectionString(settings, catalog));
    // The login time-out is given in whole seconds: 2500 ms becomes 2. Anything under 1000 ms
    // leaves the driver's default in place.
    if (settings.connectTimeoutMs >= 1000) {
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=") +
                             QString::number(settings.connectTimeoutMs / 1000));
    }
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // The session settings run as one batch right after login. If they fail, the connection is
    // closed, so an open connection always carries them.
    QSqlQuery session(db);
    if (!session.exec(QString::fromLatin1(kSessionSettings))) {
        *error = session.lastError().text();
        db.close();
        return false;
    }
    return true;
}

}  // namespace sqlserver

bool SqlServerLink::DoADOConnect(bool logErrors, bool winNtAuthorize) {
    // The flag is stored in settings_, so it also applies to later openReader calls.
    settings_.winNtAuthorize = winNtAuthorize;
    QString error;
    if (open(settings_.databaseName, &error)) {
        return true;
    }
    if (logErrors) {
        QString message = QStringLiteral("Ошибка подключения к SQL серверу!");
        // The driver's error text is added only when it holds more than whitespace.
        if (!error.trimmed().isEmpty()) {
            message += kCr + error.trimmed();
        }
        WriteLogMsg(kError, QStringLiteral("DoADOConnect"), QString(), message);
    }
    return false;
}

bool SqlServerLink::DoADOConnectMaster(bool winNtAuthorize) {
    settings_.winNtAuthorize = winNtAuthorize;
    QString error;
    return open(QStringLiteral("master"), &error);
}

// serviceDir_ is concatenated directly, so it must end with a separator. Without a
// QCoreApplication the program folder cannot be asked for, and the service-folder path is
// returned. If neither copy exists, that path is returned too, so the read failure names it.
QString SqlServerLink::scriptPath(const char* name) const {
    const QString here = serviceDir_ + QString::fromLatin1(name);
    if (QFileInfo::exists(here) || QCoreApplication::instance() == nullptr) {
        return here;
    }
    const QString shipped =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
    return QFileInfo::exists(shipped) ? shipped : here;
}

bool SqlServerLink::runScript(const char* name, const QString& databaseName, bool withResult,
                              bool* valid, const QString& routine, const QString& method) {
    const QString path = scriptPath(name);
    bool loaded = false;
    // The lines are joined with CRLF and sent as one batch.
    const QString statement =
        sqlserver::loadScript(path, databaseName, &loaded).join(QStringLiteral("\r\n"));
    // An unreadable file is logged through queryFailure as well, with an empty statement and the
    // file path as the message.
    if (!loaded) {
        WriteLogMsg(kError, routine, method,
                    queryFailure(statement, QStringLiteral("Не могу прочитать файл \"") + path +
                                                QLatin1Char('"')));
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    bool ok = q.exec(statement);
    if (ok && withResult) {
        // The first result that has columns holds the answer.
        while (!q.isSelect() && q.nextResult()) {
        }
        *valid = q.next() && TMyField(q.value(QStringLiteral("valid"))).AsBoolean();
        // An error while stepping to the result or reading the row fails the whole call.
        ok = !q.lastError().isValid();
    }
    if (!ok) {
        WriteLogMsg(kError, routine, method, queryFailure(statement, q.lastError().text()));
        return false;
    }
    return true;
}

bool SqlServerLink::CheckTables(const QString& databaseName, bool* valid) {
    *valid = false;
    if (!runScript(sqlserver::kCheckTables, databaseName, true, valid,
                   QStringLiteral("CheckTables : check tables.sql"),
                   QStringLiteral("Не выполнился метод \"Query.Open\""))) {
        return false;
    }
    WriteLogMsg(kDebug, QStringLiteral("CheckTables"), QStringLiteral("Целостность"),
                boolText(*valid));
    return true;
}

bool SqlServerLink::CreateDB(const QString& databaseName) {
    const QString method = QStringLiteral("Не выполнился метод \"Query.ExecSQL\"");
    // The scripts run in this order and the first failure stops the rest, leaving whatever the
    // earlier ones made.
    for (const char* name :
         {sqlserver::kCreateDatabase, sqlserver::kCreateTables, sqlserver::kFillValues}) {
        bool unused = false;
        if (!runScript(name, databaseName, false, &unused,
                       QStringLiteral("CreateDB : ") + QString::fromLatin1(name), method)) {
            return false;
        }
    }
    // The fill leaves the superuser without a password; its hash is made here.
    const QString statement = QStringLiteral("update [") + databaseName +
                              QStringLiteral("].dbo.users set parole = ? where login = ?");
    // The hash is bound as a parameter, while the database name is spliced into the text; only
    // checked plain identifiers reach it from start-up.
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    bool ok = q.prepare(statement);
    if (ok) {
        const QString hash = hashPassword(superuserPassword_);
        q.addBindValue(hash);
        q.addBindValue(QStringLiteral("TULPO"));
        // An empty hash is never written: it makes the call fail without running the update.
        ok = !hash.isEmpty() && q.exec();
    }
    if (!ok) {
        WriteLogMsg(kError, QStringLiteral("CreateDB"), method,
                    queryFailure(statement, q.lastError().text()));
        return false;
    }
    WriteLogMsg(
        kDebug, QStringLiteral("CreateDB"), QStringLiteral("Создание БД"),
        QStringLiteral("На SQL Server успешно создана БД \"") + databaseName + QLatin1Char('"'));
    // Set only after every step has succeeded; TryConnectSQLServer clears it at the start of each
    // attempt.
    created_ = true;
    return true;
}

bool SqlServerLink::TryConnectSQLServer(ServiceConfig& config,
                                        const std::function<bool()>& stopRequested, bool* stopped) {
    *stopped = false;
    // Cleared so that createdDatabase reflects only this start-up attempt.
    created_ = false;
    // Returns false so that "return missing(...)" both logs the key and ends the attempt.
    const auto missing = [](const char* name) {
        logLine(kError, QStringLiteral("Реестр"),
                QStringLiteral("В реестре нет ключа \"") + QString::fromLatin1(name) +
                    QLatin1Char('"'));
        return false;
    };
    SqlServerSettings s;
    const auto winNt = config.readBool(QStringLiteral("Win_NT_Authorize"));
    if (!winNt) {
        return missing("Win_NT_Authorize");
    }
    s.winNtAuthorize = *winNt;
    // Every text setting must be present. The first missing one is logged and ends the attempt
    // before any connection is tried.
    const std::pair<const char*, QString*> texts[] = {
        {"ADO_Login", &s.login},
        {"ADO_Password", &s.password},
        {"ADO_Server_SQL_Name", &s.serverName},
        {"ADO_SQL_DB_Name", &s.databaseName},
    };
    for (const auto& [name, target] : texts) {
        const auto v = config.readString(QString::fromLatin1(name));
        if (!v) {
            return missing(name);
        }
        *target = *v;
    }
    // The password never reaches the log.
    logLine(kDebug, QStringLiteral("Авторизация Win, SQL сервер, имя БД, логин, пароль"),
            QStringList{boolText(s.winNtAuthorize), s.serverName, s.databaseName, s.login,
                        QStringLiteral("***")}
                .join(QStringLiteral(", ")));
    const auto timeout = config.readInt(QStringLiteral("ADO_Connect_TimeOut"));
    if (!timeout) {
        return missing("ADO_Connect_TimeOut");
    }
    s.connectTimeoutMs = *timeout;
    logLine(kDebug, QStringLiteral("Время ожидания подключения к SQL серверу"),
            QString::number(s.connectTimeoutMs) + QStringLiteral(" мс."));
    // The name goes into the scripts, so only a plain identifier is accepted.
    if (!sqlserver::isPlainIdentifier(s.databaseName)) {
        logLine(kError, QStringLiteral("Реестр"),
                QStringLiteral("Недопустимое имя БД \"") + s.databaseName + QLatin1Char('"'));
        return false;
    }
    // Stored only after every value has been read and checked, so a failed read leaves the
    // previous settings_ in place.
    settings_ = s;

    // Waits between attempts; false when the service was told to stop.
    const auto pause = [&] {
        // Serves events for 200 ms, then checks the stop request; an empty stopRequested never
        // stops the loop.
        servingPause(200, stopRequested);
        if (stopRequested && stopRequested()) {
            logLine(kDebug, QString(), QStringLiteral("Вызвано принудительное завершение службы"));
            *stopped = true;
            return false;
        }
        return true;
    };

    Clock& clock = appClock();
    // The time-out is measured from the first attempt and checked after each one. With 1000 ms,
    // attempts start at about 0, 200, 400 and so on until one fails after more than 1000 ms have
    // passed. A slow login can stretch the total beyond the time-out.
    int64_t start = clock.elapsedMs();
    for (;;) {
        // Connecting to master works whether or not the configured database exists yet.
        if (DoADOConnectMaster(s.winNtAuthorize)) {
            logLine(kDebug, QString(), QStringLiteral("Подключение к SQL серверу прошло успешно"));
            break;
        }
        if (clock.elapsedMs() - start > s.connectTimeoutMs) {
            logLine(kError, QString(),
                    QStringLiteral("Время ожидания подключения к SQL серверу вышло"));
            return false;
        }
        if (!pause()) {
            return false;
        }
    }

    // This text only appears in the log message; the statement actually run uses a positional
    // parameter.
    const QString lookup = QStringLiteral("select name from sys.databases where name = :prmStr");
    bool exists = false;
    bool looked = false;
    {
        QSqlQuery q(QSqlDatabase::database(connectionName_, false));
        bool ok = q.prepare(QStringLiteral("select name from sys.databases where name = ?"));
        if (ok) {
            q.addBindValue(s.databaseName);
            ok = q.exec();
        }
        if (!ok) {
            WriteLogMsg(kError, kRoutine, QStringLiteral("Не могу проверить БД"),
                        lookup + kCr + q.lastError().text());
        }
        looked = ok;
        // Any row means the server has a database of that name.
        exists = ok && q.next();
    }
    // A failed lookup, a failed or negative table check, or a failed creation each closes the
    // master connection and ends start-up.
    if (!looked) {
        close();
        return false;
    }
    if (exists) {
        logLine(kDebug, QString(), QStringLiteral("Указанная БД существует"));
        bool valid = false;
        if (!CheckTables(s.databaseName, &valid) || !valid) {
            close();
            return false;
        }
    } else if (!CreateDB(s.databaseName)) {
        close();
        return false;
    }

    // The second wait gets a full time-out of its own, restarted after the check or creation.
    // DoADOConnect does not log, since the time-out message is logged instead.
    start = clock.elapsedMs();
    for (;;) {
        if (DoADOConnect(false, s.winNtAuthorize)) {
            logLine(kDebug, QString(),
                    QStringLiteral("Подключение к БД SQL сервера прошло успешно"));
            return true;
        }
        if (clock.elapsedMs() - start > s.connectTimeoutMs) {
            logLine(kError, QString(),
                    QStringLiteral("Время ожидания подключения к БД SQL сервера вышло"));
            return false;
        }
        if (!pause()) {
            return false;
        }
    }
}
