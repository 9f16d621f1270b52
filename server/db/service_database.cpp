/*
 * Holds the choice between the MS SQL Server link and the local SQLite tables, and sends binding,
 * connection names, readers and re-opening to whichever side was chosen. Start-up calls openLocal
 * or tryConnectSqlServer, which set msSql_, and every later call reads it. Each instance takes its
 * own number for its two connection names. reopenIfLost gathers lost-connection flags from the
 * queries, lets ReopenPolicy decide, and reconnects through SqlServerLink.
 */
#include "db/service_database.h"

#include <QSqlDatabase>
#include <atomic>

#include "config/service_config.h"
#include "db/builtin_accounts.h"
#include "db/local_tables.h"
#include "db/sql_server_link.h"
#include "db/sqlite_file_opens.h"
#include "time/clock.h"

namespace {

// The counter is atomic, so instances made on different threads still get distinct numbers; the
// first call returns 1.
int nextInstance() {
    static std::atomic<int> counter{0};
    return ++counter;
}

}  // namespace

ServiceDatabase::ServiceDatabase(const QString& serviceDir) : serviceDir_(serviceDir) {
    // Whatever opens an SQLite file of the service folder (the local tables, the start's read of
    // the file names they hold) never waits on a FIFO put there.
    sqlitefiles::install();
    // With the slash added, "/srv/svc" plus "Local Tables" gives "/srv/svc/Local Tables".
    if (!serviceDir_.endsWith(QLatin1Char('/'))) {
        serviceDir_ += QLatin1Char('/');
    }
    const QString n = QString::number(nextInstance());
    adoName_ = QStringLiteral("ADOConnection#") + n;
    localName_ = QStringLiteral("LocalTables#") + n;
    // The link exists even when the local tables are chosen, and close() closes it in either case.
    sql_ = std::make_unique<SqlServerLink>(adoName_, serviceDir_);
}

ServiceDatabase::~ServiceDatabase() {
    close();
}

bool ServiceDatabase::openLocal(const QString& superuserPassword, QString* error) {
    localOpen_ = localtables::open(localName_, serviceDir_ + QStringLiteral("Local Tables"),
                                   superuserPassword, error, &created_);
    // This is cleared even when the open fails, so bind and connection point at the local name.
    msSql_ = false;
    return localOpen_;
}

bool ServiceDatabase::tryConnectSqlServer(ServiceConfig& config,
                                          const std::function<bool()>& stopRequested,
                                          bool* stopped) {
    bool wasStopped = false;
    sql_->setSuperuserPassword(config.readString(builtin::kSuperuserPasswordSetting)
                                   .value_or(builtin::kDefaultSuperuserPassword));
    msSql_ = sql_->TryConnectSQLServer(config, stopRequested, &wasStopped);
    created_ = msSql_ && sql_->createdDatabase();
    // A failed attempt closes the link, whatever step it stopped at.
    if (!msSql_) {
        sql_->close();
    }
    if (stopped) {
        *stopped = wasStopped;
    }
    return msSql_;
}

void ServiceDatabase::bind(TMyQuery& query) const {
    query.Bind(msSql_, msSql_ ? adoName_ : QString(), msSql_ ? QString() : localName_);
}

DbConnection ServiceDatabase::connection() const {
    return {msSql_, msSql_ ? adoName_ : localName_};
}

bool ServiceDatabase::openReader(const QString& name, QString* error) {
    if (msSql_) {
        return sql_->openReader(name, error);
    }
    return localtables::openReader(name, serviceDir_ + QStringLiteral("Local Tables"), error);
}

void ServiceDatabase::closeReader(const QString& name) {
    localtables::close(name);
}

bool ServiceDatabase::reopenIfLost(const std::vector<TMyQuery*>& queries) {
    if (!msSql_) {
        return true;
    }
    bool lost = false;
    // Because lost is computed with ||, once a query reports a loss the later ones are not asked.
    // Every flag is still cleared, so the same loss is not counted again on the next request.
    for (TMyQuery* q : queries) {
        lost = lost || q->LostConnection();
        q->clearLostConnection();
    }
    if (lost) {
        reopen_.connectionLost();
    }
    const int64_t now = appClock().elapsedMs();
    // With the 5000 ms interval, a failed re-open at 100 makes every request refused until 5100,
    // when the next attempt is made.
    switch (reopen_.before(now)) {
        case ReopenPolicy::Step::Serve:
            return true;
        case ReopenPolicy::Step::Refuse:
            return false;
        case ReopenPolicy::Step::Reopen:
            break;
    }
    const bool ok = sql_->DoADOConnect(true, sql_->settings().winNtAuthorize);
    // The attempt time is recorded even on success, so a loss right after it is re-opened at once,
    // as the policy's test shows.
    reopen_.reopened(ok, now);
    return ok;
}

void ServiceDatabase::close() {
    if (localOpen_) {
        localtables::close(localName_);
        localOpen_ = false;
    }
    if (sql_) {
        sql_->close();
    }
}
