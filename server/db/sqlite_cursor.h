#pragma once
// A statement on the local tables read forward through SQLite itself: the rows of a
// large read (a month of the event log, say) reach the store one at a time, each field
// taken only when asked for, without QtSql's copy of every row. The connection is a
// QtSql one (QSQLITE), used on its own thread; its functions upper() and concat() and
// its busy time-out apply.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <memory>

struct sqlite3_stmt;

class SqliteCursor {
public:
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // Prepares `text` (positional "?" parameters) on the connection and binds `values`
    // in order: text, integers, doubles, byte blocks, Booleans as numbers, null. Empty,
    // with the reason in `error`, when the connection is not SQLite's or the statement
    // fails to prepare or bind.
    static std::unique_ptr<SqliteCursor> open(const QSqlDatabase& db, const QString& text,
                                              const QVariantList& values, QSqlError* error);

    QStringList columns() const;
    // The next row; false after the last one, or on a failure (then `error` is set).
    bool next(QSqlError* error);
    // A field of the current row as QtSql gives it: qint64, double, QString, QByteArray,
    // or null.
    QVariant value(int column) const;
    // The same without a QVariant: the field's storage class (SQLITE_INTEGER,
    // SQLITE_TEXT...), an integer field, and a text field as UTF-16, borrowed from
    // SQLite until the next row.
    int type(int column) const;
    qint64 integer(int column) const;
    QStringView text(int column) const;

private:
    explicit SqliteCursor(sqlite3_stmt* statement) : statement_(statement) {}
    sqlite3_stmt* statement_;
};
