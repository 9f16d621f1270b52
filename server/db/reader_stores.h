#pragma once
// The stores of one reply worker on a database connection of its own, opened on the
// worker's thread when the worker takes its first job and closed when it ends.

#include <QString>

#include "db/stores.h"

class ServiceDatabase;

class ReaderStores : public Stores {
public:
    // Opens the connection `name`; when it cannot be opened the failure is logged and
    // every statement of these stores fails (the requests are answered -35).
    ReaderStores(ServiceDatabase& database, const QString& name);
    ~ReaderStores();

private:
    ServiceDatabase& database_;
    QString name_;
};
