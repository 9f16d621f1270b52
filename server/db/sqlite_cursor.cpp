/*
 * Runs a statement directly on the SQLite handle under an open QtSql SQLite connection. open()
 * takes the sqlite3 pointer from the driver, prepares the UTF-16 text and binds each value to its
 * "?" by position; the cursor then owns the prepared statement and finalizes it when destroyed.
 * next() steps one row at a time, and value(), type(), integer() and text() read fields of the row
 * the last successful next() reached. Failures come back as a QSqlError carrying SQLite's message
 * and its numeric code.
 */
#include "db/sqlite_cursor.h"

#include <sqlite3.h>

#include <QSqlDriver>

namespace {

// Reads the connection's latest error, so it must be called right after the failing SQLite call,
// before another call on the same connection.
QSqlError failure(sqlite3* db, QSqlError::ErrorType type) {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), type,
                     QString::number(sqlite3_errcode(db)));
}

// A null text or byte block binds SQL null, as QtSql binds it.
bool isNullValue(const QVariant& v) {
    // Text and byte arrays are looked into directly, so an empty but non-null one binds as empty,
    // not as null.
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return v.toString().isNull();
        case QMetaType::QByteArray:
            return v.toByteArray().isNull();
        default:
            return v.isNull();
    }
}

// Returns SQLite's result code; `index` counts from 1. SQLITE_TRANSIENT makes SQLite copy the
// data, which the local copies below need since they die on return.
int bind(sqlite3_stmt* st, int index, const QVariant& v) {
    if (isNullValue(v)) {
        return sqlite3_bind_null(st, index);
    }
    switch (v.metaType().id()) {
        case QMetaType::QString: {
            const QString text = v.toString();
            // The length is in bytes: five characters give 10.
            return sqlite3_bind_text16(st, index, text.utf16(),
                                       static_cast<int>(text.size() * sizeof(char16_t)),
                                       SQLITE_TRANSIENT);
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            return sqlite3_bind_blob64(st, index, bytes.constData(),
                                       static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(st, index, v.toDouble());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            // A Boolean binds as the integer 0 or 1.
            return sqlite3_bind_int64(st, index, v.toLongLong());
        // Any other type, a date-time for one, binds as the text QVariant converts it to.
        default: {
            const QString text = v.toString();
            return sqlite3_bind_text16(st, index, text.utf16(),
                                       static_cast<int>(text.size() * sizeof(char16_t)),
                                       SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

// SQLite ignores a finalize on a null statement.
SqliteCursor::~SqliteCursor() {
    sqlite3_finalize(statement_);
}

std::unique_ptr<SqliteCursor> SqliteCursor::open(const QSqlDatabase& db, const QString& text,
                                                 const QVariantList& values, QSqlError* error) {
    // A closed connection gives an invalid handle and is refused just like a connection of another
    // driver.
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    // QtSql's SQLite driver tags its handle with the type name "sqlite3*"; anything else cannot be
    // cast below.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        *error = QSqlError(QString(), QStringLiteral("no local tables connection"),
                           QSqlError::ConnectionError);
        return nullptr;
    }
    // The variant stores the sqlite3 pointer itself, so its data is a pointer to that pointer.
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_stmt* st = nullptr;
    // The tail argument is null, so only the first statement in `text` is compiled; anything after
    // it is never run.
    if (sqlite3_prepare16_v2(raw, text.utf16(), static_cast<int>(text.size() * sizeof(char16_t)),
                             &st, nullptr) != SQLITE_OK) {
        *error = failure(raw, QSqlError::StatementError);
        // The statement may already be null here; finalizing it is then harmless.
        sqlite3_finalize(st);
        return nullptr;
    }
    // The cursor takes the statement before binding, so a bind failure's early return still
    // finalizes it through the destructor.
    std::unique_ptr<SqliteCursor> cursor(new SqliteCursor(st));
    for (int i = 0; i < values.size(); ++i) {
        // SQLite parameters count from 1; more values than "?" marks make the bind fail with a
        // range error.
        if (bind(st, i + 1, values[i]) != SQLITE_OK) {
            *error = failure(raw, QSqlError::StatementError);
            return nullptr;
        }
    }
    return cursor;
}

QStringList SqliteCursor::columns() const {
    QStringList names;
    // Columns are known once prepared, before the first step.
    const int n = sqlite3_column_count(statement_);
    for (int i = 0; i < n; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(statement_, i));
    }
    return names;
}

// `error` is only written on a real failure; the normal end of rows leaves it as it was.
bool SqliteCursor::next(QSqlError* error) {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        *error = failure(sqlite3_db_handle(statement_), QSqlError::StatementError);
    }
    return false;
}

QVariant SqliteCursor::value(int column) const {
    // The kind is taken per field, since one SQLite column can hold values of different storage
    // classes.
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(statement_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement_, column));
        case SQLITE_TEXT:
            // The borrowed view is copied into a QString, so this value outlives the next row.
            return QVariant(text(column).toString());
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
            // An empty blob gives a null pointer with 0 bytes, which makes an empty QByteArray.
            return QVariant(QByteArray(data, sqlite3_column_bytes(statement_, column)));
        }
        default:
            return QVariant();
    }
}

int SqliteCursor::type(int column) const {
    return sqlite3_column_type(statement_, column);
}

qint64 SqliteCursor::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

QStringView SqliteCursor::text(int column) const {
    // The text is fetched before its byte count so the count matches the UTF-16 form SQLite may
    // have just converted it to.
    const auto* text = static_cast<const QChar*>(sqlite3_column_text16(statement_, column));
    const int bytes = sqlite3_column_bytes16(statement_, column);
    // Bytes are halved to characters, 12 bytes making 6; a null field gives an empty view.
    return QStringView(text, text ? bytes / static_cast<int>(sizeof(QChar)) : 0);
}
