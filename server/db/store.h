#pragma once
// What every store is built on. A store owns the SQL of one table (or of a few tables
// that always go together) and its own query on one named database connection, so that
// no helper can ever close the result set that another caller is reading. Callers get
// and give typed records; the statements run as TMyQuery runs them (bound parameters,
// one log entry on a failure), and rows are read forward, one at a time, with the
// position of each field looked up once per statement:
//
//     return rows(QStringLiteral("select code, name from roles"), {}, [this] {
//         const int code = column("code");            // once, after the statement ran
//         const int name = column("name");
//         return [=, this] { return TRoleRec{0, text(name), q_.Field(code).AsInteger()}; };
//     });                                             // ok false when the statement failed

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "db/my_query.h"

// A database connection as the stores see it: the QtSql connection name and which
// database it reaches. Each thread has connections of its own.
struct DbConnection {
    bool msSql = false;
    QString name;
};

namespace db {

using Params = std::vector<std::pair<const char*, QVariant>>;

// What a read gives: the value, or ok false when the statement failed (the query has
// logged the failure; a console request is then answered -35).
template <typename T>
struct Fetched {
    bool ok = false;
    T value{};
};

}  // namespace db

class Store {
public:
    explicit Store(const DbConnection& connection);
    virtual ~Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The store's query, for the check of a lost MS SQL Server connection.
    TMyQuery& query() { return q_; }
    const DbConnection& connection() const { return connection_; }

protected:
    // Runs a statement without a result set.
    bool exec(const QString& sql, const db::Params& params = {});
    // The same, with a byte block bound as :prmVarBytes.
    bool execWithBytes(const QString& sql, const db::Params& params, const QByteArray& bytes);
    // Runs a statement whose rows are then read with q_.Next().
    bool open(const QString& sql, const db::Params& params = {});
    // Whether the statement gives any row.
    db::Fetched<bool> any(const QString& sql, const db::Params& params = {});
    // The number of rows the statement gives.
    db::Fetched<int> count(const QString& sql, const db::Params& params = {});

    // Every row of the statement, each made by the reader that `prepare` returns; prepare
    // runs once the statement has run (and finds its columns), the reader once a row.
    template <typename Prepare>
    auto rows(const QString& sql, const db::Params& params, Prepare prepare)
        -> db::Fetched<std::vector<decltype(prepare()())>> {
        using Row = decltype(prepare()());
        if (!open(sql, params)) {
            return {};
        }
        auto read = prepare();
        std::vector<Row> out;
        while (q_.Next()) {
            out.push_back(read());
        }
        return done(std::move(out));
    }
    // Every row of the statement handed, as it is read, to the reader that `prepare`
    // returns; nothing is kept (a large reply is written straight from the rows).
    // False when the statement or reading a row failed.
    template <typename Prepare>
    bool each(const QString& sql, const db::Params& params, Prepare prepare) {
        if (!open(sql, params)) {
            return false;
        }
        auto read = prepare();
        while (q_.Next()) {
            read();
        }
        return done(true).ok;
    }
    // The first row of the statement, made by `read`; nothing when there is none.
    template <typename Read>
    auto first(const QString& sql, const db::Params& params, Read read)
        -> db::Fetched<std::optional<decltype(read())>> {
        if (!open(sql, params)) {
            return {};
        }
        std::optional<decltype(read())> row;
        if (q_.Next()) {
            row = read();
        }
        return done(std::move(row));
    }

    // The position of a result column of the open statement (-1 when it has none).
    int column(const char* name) const;
    // A text field of the current row without surrounding blanks.
    QString text(int column) const;
    // The same, borrowed from the row: valid until the next row.
    QStringView textView(int column) const { return q_.FieldText(column).trimmed(); }
    // An integer, a Boolean and a date-time field of the current row.
    int integer(int column) const { return q_.FieldInteger(column); }
    bool boolean(int column) const { return q_.FieldBoolean(column); }
    tdt::TDateTime dateTime(int column) const { return q_.FieldTDateTime(column); }

    // The result of a read once its rows are read: not ok when reading failed.
    template <typename T>
    db::Fetched<T> done(T value) {
        const bool ok = !q_.Failed();
        q_.Close();
        return {ok, std::move(value)};
    }

    // A transaction on the store's connection; begin() returns false when none
    // could be started (the statements then run one by one).
    bool begin();
    bool commit();
    void rollback();

    TMyQuery q_;

private:
    void prepare(const QString& sql, const db::Params& params);

    DbConnection connection_;
};
