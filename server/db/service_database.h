#pragma once
// The service's database connections: MS SQL Server over ODBC ("ADOConnection")
// or the local tables (SQLite), one of them chosen at start-up. Binds the
// service's two queries to the chosen one and re-opens a lost MS SQL Server
// connection before a console request.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "db/my_query.h"
#include "db/reopen_policy.h"
#include "db/store.h"

class ServiceConfig;
class SqlServerLink;

class ServiceDatabase {
public:
    explicit ServiceDatabase(const QString& serviceDir);
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    // Opens ServiceDir + "Local Tables" (which must exist), creating and filling the
    // database file when it is new. Logs nothing; `error` says why it failed.
    bool openLocal(const QString& superuserPassword, QString* error = nullptr);

    // Whether the database in use was made by this start (an empty or missing local
    // tables file, or a database that MS SQL Server did not have): no row of it can
    // name a file that was there before.
    bool createdThisStart() const { return created_; }

    // Start-up on MS SQL Server: reads the connection settings, connects within
    // ADO_Connect_TimeOut, checks or creates the database and connects to it,
    // logging each step. `stopRequested` is polled between attempts; `stopped` is
    // set when it ended the attempt. A new database gets the superuser password of
    // the setting TULPO_Password.
    bool tryConnectSqlServer(ServiceConfig& config, const std::function<bool()>& stopRequested,
                             bool* stopped);

    bool isMsSql() const { return msSql_; }
    QString adoConnectionName() const { return adoName_; }
    QString localConnectionName() const { return localName_; }

    // Binds a query to the database in use.
    void bind(TMyQuery& query) const;
    // The service thread's connection.
    DbConnection connection() const;

    // Opens a connection of its own for the calling thread (a reply worker), named
    // `name`, to the database in use: read only on the local tables. False, with the
    // reason in `error`, when it cannot be opened; closeReader removes it either way.
    // Safe from any thread once start-up has chosen the database.
    bool openReader(const QString& name, QString* error);
    void closeReader(const QString& name);

    // Before a console request: when any of the queries lost the MS SQL Server
    // connection, re-opens it (logging a failure), at most once in kReopenIntervalMs.
    // Returns false when the connection is still lost (the request is refused). A
    // statement the server merely refused re-opens nothing. Local tables always return
    // true.
    static constexpr int64_t kReopenIntervalMs = 5000;
    bool reopenIfLost(const std::vector<TMyQuery*>& queries);

    // Closes whichever connection is open.
    void close();

private:
    QString serviceDir_;
    QString adoName_;
    QString localName_;
    bool msSql_ = false;
    bool localOpen_ = false;
    bool created_ = false;
    std::unique_ptr<SqlServerLink> sql_;
    ReopenPolicy reopen_{kReopenIntervalMs};
};
