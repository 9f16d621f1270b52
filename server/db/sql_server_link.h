#pragma once
// The connection to MS SQL Server ("ADOConnection"): QtSql's ODBC driver over
// unixODBC with the FreeTDS driver. Builds the ODBC connection string from the
// service settings, connects with retries and time-outs at start-up, checks an
// existing database or creates a new one with the T-SQL scripts in the service
// folder, and re-opens the connection when it was lost.

#include <QString>
#include <QStringList>
#include <functional>

class ServiceConfig;

struct SqlServerSettings {
    bool winNtAuthorize = false;
    QString login;
    QString password;
    QString serverName;    // ADO_Server_SQL_Name: "NAME" (local instance) or "HOST\NAME"
    QString databaseName;  // ADO_SQL_DB_Name
    int connectTimeoutMs = 0;
};

namespace sqlserver {

// The ODBC driver name registered by the Debian package tdsodbc.
inline constexpr const char* kOdbcDriver = "FreeTDS";

// The server as FreeTDS takes it: a bare name is an instance on this machine
// (".\NAME"), the host "." is this machine, "HOST\NAME" is a named instance and
// "HOST,PORT" (or "HOST\NAME,PORT") a server at a known port.
QString dataSource(const QString& serverName);

// One value of an ODBC connection string, in braces with "}" doubled, so that no
// value can end itself early or add a keyword.
QString quoteValue(const QString& value);

// The ODBC connection string for the settings and a catalog (the database, or
// "master").
QString connectionString(const SqlServerSettings& settings, const QString& catalog);

// A database name that may be put into a script: letters, digits and "_", not
// starting with a digit, at most 128 characters.
bool isPlainIdentifier(const QString& name);

// The lines of a script with every ":DB_NAME" replaced; `ok` false when the file
// cannot be read.
QStringList loadScript(const QString& path, const QString& databaseName, bool* ok);

// Adds the QtSql connection `connectionName` on the calling thread and opens it on
// `catalog` with the settings' login and the session settings the statements need.
bool openConnection(const QString& connectionName, const SqlServerSettings& settings,
                    const QString& catalog, QString* error);

// The names of the four scripts, as they lie in the service folder.
inline constexpr const char* kCheckTables = "check tables.sql";
inline constexpr const char* kCreateDatabase = "create database.sql";
inline constexpr const char* kCreateTables = "create tables.sql";
inline constexpr const char* kFillValues = "fill values.sql";

}  // namespace sqlserver

class SqlServerLink {
public:
    // `connectionName` is the QtSql connection this link opens; `serviceDir` holds
    // the scripts (with a trailing separator). A script missing there is taken from
    // the folder of the service program, where the build puts them.
    SqlServerLink(const QString& connectionName, const QString& serviceDir);
    ~SqlServerLink();

    void setSettings(const SqlServerSettings& settings) { settings_ = settings; }
    const SqlServerSettings& settings() const { return settings_; }
    void setSuperuserPassword(const QString& password) { superuserPassword_ = password; }

    // Opens the connection on the configured database; logs a failure when asked.
    bool DoADOConnect(bool logErrors, bool winNtAuthorize);
    // Opens the connection on the server's master database; never logs.
    bool DoADOConnectMaster(bool winNtAuthorize);
    // Start-up: settings from `config`, connect within the time-out (retrying every
    // 200 ms, serving events meanwhile), check or create the database, connect to
    // it. `stopped` is set when `stopRequested` ended the attempt.
    bool TryConnectSQLServer(ServiceConfig& config, const std::function<bool()>& stopRequested,
                             bool* stopped);
    // Runs "check tables.sql"; `valid` is its result.
    bool CheckTables(const QString& databaseName, bool* valid);
    // Runs the three creation scripts in order, then stores the built-in
    // superuser's password hash.
    bool CreateDB(const QString& databaseName);
    // Whether CreateDB made the database this link uses.
    bool createdDatabase() const { return created_; }

    bool isOpen() const;
    void close();

    // Opens another connection to the configured database, on the calling thread (a
    // reply worker's own); the caller removes it.
    bool openReader(const QString& connectionName, QString* error) const;

    QString scriptPath(const char* name) const;

private:
    bool open(const QString& catalog, QString* error);
    bool runScript(const char* name, const QString& databaseName, bool withResult, bool* valid,
                   const QString& routine, const QString& method);

    QString connectionName_;
    QString serviceDir_;
    SqlServerSettings settings_;
    QString superuserPassword_;
    bool created_ = false;
};
