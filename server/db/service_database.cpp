#include "db/service_database.h"

#include <QSqlDatabase>
#include <atomic>

#include "db/local_tables.h"

namespace {

int nextInstance() {
    static std::atomic<int> counter{0};
    return ++counter;
}

}  // namespace

struct ServiceDatabase::SqlServer {};

ServiceDatabase::ServiceDatabase(const QString& serviceDir) : serviceDir_(serviceDir) {
    if (!serviceDir_.endsWith(QLatin1Char('/'))) {
        serviceDir_ += QLatin1Char('/');
    }
    const QString n = QString::number(nextInstance());
    adoName_ = QStringLiteral("ADOConnection#") + n;
    localName_ = QStringLiteral("LocalTables#") + n;
}

ServiceDatabase::~ServiceDatabase() {
    close();
}

bool ServiceDatabase::openLocal(const QString& superuserPassword, QString* error) {
    localOpen_ = localtables::open(localName_, serviceDir_ + QStringLiteral("Local Tables"),
                                   superuserPassword, error);
    msSql_ = false;
    return localOpen_;
}

bool ServiceDatabase::tryConnectSqlServer(ServiceConfig&, const std::function<bool()>&,
                                          bool* stopped) {
    if (stopped) {
        *stopped = false;
    }
    return false;
}

void ServiceDatabase::bind(TMyQuery& query) const {
    query.Bind(msSql_, msSql_ ? adoName_ : QString(), msSql_ ? QString() : localName_);
}

bool ServiceDatabase::reopenIfLost(TMyQuery&, TMyQuery&) {
    return true;
}

void ServiceDatabase::close() {
    if (localOpen_) {
        localtables::close(localName_);
        localOpen_ = false;
    }
}
