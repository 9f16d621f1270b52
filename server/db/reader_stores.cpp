/*
 * Opens the worker's reader connection on construction and logs a failure to open it. On
 * destruction it closes every query of these stores before closing that connection.
 */
#include "db/reader_stores.h"

#include "db/service_database.h"
#include "log/service_log.h"

ReaderStores::ReaderStores(ServiceDatabase& database, const QString& name)
    : Stores(DbConnection{database.isMsSql(), name}), database_(database), name_(name) {
    QString error;
    if (!database_.openReader(name_, &error)) {
        WriteLogMsg(QStringLiteral("Ошибка"), QStringLiteral("ReaderStores"), name_,
                    QStringLiteral("Не могу открыть соединение с базой данных: ") + error);
    }
}

ReaderStores::~ReaderStores() {
    for (TMyQuery* q : queries()) {
        q->Close();
    }
    database_.closeReader(name_);
}
