/*
 * Carries out Store over its own TMyQuery. Every statement passes through prepare(), which closes
 * what the query had open, replaces its SQL and sets each named parameter, before exec(), open()
 * or a read helper runs it. Reads end in done(), which notes whether the query failed and closes
 * it. Transactions act on the QtSql connection found by the store's connection name, which is
 * never opened here.
 */
#include "db/store.h"

#include <QSqlDatabase>
#include <QSqlError>

#include "log/service_log.h"

Store::Store(const DbConnection& connection) : connection_(connection) {
    // Only one of the two name arguments is filled, chosen by msSql; the other is an empty string.
    q_.Bind(connection.msSql, connection.msSql ? connection.name : QString(),
            connection.msSql ? QString() : connection.name);
}

void Store::prepare(const QString& sql, const db::Params& params) {
    // Closing first means no result set of an earlier statement stays open once the SQL is
    // replaced.
    q_.Close();
    q_.ClearSQL();
    q_.AddSQL(sql);
    for (const auto& [name, value] : params) {
        q_.ParamByName(QString::fromLatin1(name)).SetValue(value);
    }
}

bool Store::exec(const QString& sql, const db::Params& params) {
    prepare(sql, params);
    return q_.ExecSQL();
}

bool Store::execWithBytes(const QString& sql, const db::Params& params, const QByteArray& bytes) {
    prepare(sql, params);
    // The bytes are set after the named parameters under the fixed name "prmVarBytes", which the
    // SQL must contain.
    q_.ParamByName(QStringLiteral("prmVarBytes")).LoadFromStream(bytes);
    return q_.ExecSQL();
}

bool Store::open(const QString& sql, const db::Params& params) {
    prepare(sql, params);
    return q_.OpenForward();
}

db::Fetched<bool> Store::any(const QString& sql, const db::Params& params) {
    if (!open(sql, params)) {
        return {};
    }
    // Only the first row is asked for; the rest are never fetched.
    const bool found = q_.Next();
    return done(found);
}

db::Fetched<int> Store::count(const QString& sql, const db::Params& params) {
    if (!open(sql, params)) {
        return {};
    }
    int n = 0;
    // Every row is stepped through, so the cost grows with the result.
    while (q_.Next()) {
        ++n;
    }
    return done(n);
}

int Store::column(const char* name) const {
    return q_.FieldIndex(QString::fromLatin1(name));
}

QString Store::text(int column) const {
    // Trimming drops blanks around the value, such as the padding of a fixed-width field.
    return q_.Field(column).AsString().trimmed();
}

bool Store::begin() {
    // The false keeps the lookup from opening a connection; a closed one gives no transaction.
    QSqlDatabase db = QSqlDatabase::database(connection_.name, false);
    return db.isOpen() && db.transaction();
}

bool Store::commit() {
    QSqlDatabase db = QSqlDatabase::database(connection_.name, false);
    if (db.commit()) {
        return true;
    }
    WriteLogMsg(QStringLiteral("Ошибка"), QStringLiteral("Commit"),
                connection_.msSql ? QStringLiteral("MS SQL") : QStringLiteral("Local SQL"),
                QStringLiteral("Ошибка при завершении транзакции: ") + db.lastError().text());
    // After a failed commit, which is logged, the rollback keeps the connection from staying
    // inside the transaction.
    db.rollback();
    return false;
}

void Store::rollback() {
    QSqlDatabase::database(connection_.name, false).rollback();
}
