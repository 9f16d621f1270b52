#pragma once
// The one way the service runs SQL: the same statement text with the same named
// parameters on MS SQL Server (the "ADO" connection, ODBC) or on the local tables
// (SQLite). A query never throws: a failing statement sets Failed() and writes one
// "Ошибка" entry with the statement text to the service log.
//
// How a handler runs a statement:
//
//     TMyQuery& q = service.MyQuery();
//     q.Close();
//     q.ClearSQL();
//     q.AddSQL("select a.*, b.name from users a, roles b "
//              "where login = :prmStr and a.\"active\" = 'true' and a.rolecode=b.code");
//     q.ParamByName("prmStr").SetValue(login.toUpper());
//     if (!q.Open()) {          // same as checking q.Failed() afterwards
//         return reply(-35);
//     }
//     for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
//         const QString name = ds.FieldByName("name").AsString().trimmed();
//         const bool active = ds.FieldByName("active").AsBoolean();
//         const double maxLen = ds.FieldByName("maxlength").AsTDateTime();
//     }
//
// Parameters are bound by name; names compare without regard to case
// (":prmDatetime1" and ":prmDateTime1" are one parameter), and a name may occur
// several times in a statement. The value is converted by the parameter's name,
// as the original components predeclared them:
//   prmStr..   text (QString)              prmInt..       integer
//   prmBool..  bool, stored 'true'/'false' prmDatetime..  QDateTime or a TDateTime double
//   prmVarBytes  a byte block: LoadFromStream(QByteArray)
// A date-time is stored as the local clock's reading, to the millisecond: a TDateTime as it was
// given (also a reading the clock skips or repeats), a QDateTime as the clock reads at it.
// Any number of parameters of a kind may be used (":prmStr9", ":prmStr10", ...) where
// a statement needs a list of values. A null QVariant() binds SQL null. A parameter that a
// statement names but the caller did not set is bound as null. ClearSQL forgets every parameter
// value.
//
// Statement forms that run on both databases (write these, not two variants):
//   - in insert column lists and update set lists write a quoted column without its
//     table: "active", "length", "message" (users."active" is fine in select/where);
//   - trim trailing blanks with rtrim(), join texts with concat(a, b, ...);
//   - build "in (...)" lists of codes with sqltext::numberList (db/sql_text.h),
//     which stays valid for an empty list;
//   - upper() upper-cases Cyrillic on both.
//
// Reading rows: Open() reads the whole result into DataSet(); fields are found by
// name without regard to case. Where a joined result holds a column name twice
// (select * from roles a, rolelinkrights b, rights c), the second is "name_1", the
// third "name_2". An unknown field name reads as null.
//
// Reading rows forward (the stores, db/store.h): OpenForward() runs the statement and
// keeps nothing; Next() moves to each row in turn and Field(i) reads a field of it,
// with i looked up once by FieldIndex(). Nothing is copied beyond the current row.
//
//     if (q.OpenForward()) {
//         const int name = q.FieldIndex("name");
//         while (q.Next()) {
//             names << q.Field(name).AsString().trimmed();
//         }
//     }
//     if (q.Failed()) ...   // the statement or reading a row failed

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

#include "time/tdatetime.h"

// One value of the current row.
class TMyField {
public:
    TMyField() = default;
    explicit TMyField(QVariant value) : value_(std::move(value)) {}

    bool IsNull() const { return value_.isNull(); }
    QVariant Value() const { return value_; }
    QString AsString() const;      // Booleans read "true"/"false"; blobs their raw bytes as Latin-1
    int AsInteger() const;         // null or no number: 0
    bool AsBoolean() const;        // 'true' (any case) or a non-zero number
    QDateTime AsDateTime() const;  // the moment the reading means; invalid when null
    tdt::TDateTime AsTDateTime() const;  // the reading as stored; 0 when null
    QByteArray AsBytes() const;          // blob columns

private:
    QVariant value_;
};

// The rows of the last Open(), with a cursor.
class TMyDataSet {
public:
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    bool Eof() const { return row_ >= rows_.size(); }
    void First() { row_ = 0; }
    void Next() {
        if (row_ < rows_.size()) {
            ++row_;
        }
    }

    // A field of the current row; null past the end or for an unknown name.
    TMyField FieldByName(const QString& name) const;
    bool HasField(const QString& name) const;
    // The position of a column, or -1.
    int FieldIndex(const QString& name) const;
    int FieldCount() const { return static_cast<int>(names_.size()); }
    QString FieldName(int i) const { return names_.value(i); }

    void clear();
    // Sets the column names (repeats renamed name_1, name_2, ...) and empties the rows.
    void setColumns(const QStringList& names);
    void appendRow(std::vector<QVariant> row) { rows_.push_back(std::move(row)); }

private:
    QStringList names_;
    QHash<QString, int> index_;  // lower-cased name -> column
    std::vector<std::vector<QVariant>> rows_;
    size_t row_ = 0;
};

class TMyQuery;
class QSqlQuery;
class SqliteCursor;

// The parameter setter of one query; ParamByName selects which parameter it sets.
class TMyParam {
public:
    void SetName(const QString& name) { name_ = name.toLower(); }
    QString Name() const { return name_; }

    // Sets the selected parameter: QString, int, bool, QDateTime, a TDateTime double
    // for date-time parameters, or a null QVariant().
    void SetValue(const QVariant& value);
    // Sets the selected parameter to a byte block (the blob columns).
    void LoadFromStream(const QByteArray& bytes);

private:
    friend class TMyQuery;
    explicit TMyParam(TMyQuery& owner) : owner_(owner) {}
    TMyQuery& owner_;
    QString name_;
};

class TMyQuery {
public:
    TMyQuery();
    ~TMyQuery();
    TMyQuery(const TMyQuery&) = delete;
    TMyQuery& operator=(const TMyQuery&) = delete;

    // Chooses the database: `isADO` runs on the connection named `adoConnection`
    // (MS SQL Server), otherwise on `localConnection` (SQLite). An empty name means
    // not bound; Open and ExecSQL then do nothing. Clears Failed.
    void Bind(bool isADO, const QString& adoConnection, const QString& localConnection);

    // Drops the last result set (and the rows of a forward statement not read yet).
    void Close();
    void ClearSQL();
    void AddSQL(const QString& line);
    QString SQLText() const { return lines_.join(QStringLiteral("\r\n")); }

    // Selects a parameter; the returned setter is valid until the next call.
    TMyParam& ParamByName(const QString& name);

    // Run the statement with a result set (Open) or without (ExecSQL). Each clears
    // Failed first, and returns !Failed(). Nothing happens, and false is returned,
    // when the query is not bound.
    bool Open();
    bool ExecSQL();

    // Runs the statement with a result set that is read row by row with Next(); the
    // rows are not stored. Returns !Failed().
    bool OpenForward();
    // The next row of a forward statement; false after the last one, or when reading
    // failed (Failed() is then set and the failure logged).
    bool Next();
    // The position of a result column of the statement, found as FieldByName finds
    // it; -1 when there is none.
    int FieldIndex(const QString& name) const { return dataSet_.FieldIndex(name); }
    // A field of the current row of a forward statement; null for -1.
    TMyField Field(int index) const;
    // The same as Field(index).AsInteger(), AsBoolean(), AsTDateTime() and AsString(), read
    // straight from the row where the local tables' own value allows it (no QVariant, no copy of
    // the text). The text is valid until Next() or the next FieldText of that column.
    int FieldInteger(int index) const;
    bool FieldBoolean(int index) const;
    tdt::TDateTime FieldTDateTime(int index) const;
    QStringView FieldText(int index) const;

    TMyDataSet& DataSet() { return dataSet_; }
    bool Failed() const { return failed_; }
    bool IsADO() const { return isADO_; }
    // The last failure looked like a lost connection to MS SQL Server (the server
    // or the network went away), as opposed to a statement the server refused.
    bool LostConnection() const { return lostConnection_; }
    void clearLostConnection() { lostConnection_ = false; }

    // The database error of the last failure.
    QSqlError lastError() const { return lastError_; }

private:
    friend class TMyParam;
    enum class Mode { Exec, Stored, Forward };
    bool run(Mode mode);
    bool openLocalForward(const QSqlDatabase& db);
    void fail(const QSqlError& error, bool withResult);
    QVariant boundValue(const QString& lowerName) const;

    bool isADO_ = true;
    QString adoConnection_;
    QString localConnection_;
    QStringList lines_;
    QHash<QString, QVariant> values_;  // lower-cased name -> value as given
    TMyParam param_;
    TMyDataSet dataSet_;
    // The open forward statement: SQLite's own on the local tables, QtSql's otherwise.
    std::unique_ptr<SqliteCursor> lite_;
    std::unique_ptr<QSqlQuery> cursor_;
    // FieldText's texts that SQLite does not hold as text, by column.
    mutable std::vector<QString> texts_;
    bool failed_ = false;
    bool lostConnection_ = false;
    QSqlError lastError_;
};

// Whether a database error means the connection itself is gone (ODBC SQLSTATE class
// 08, or a communication failure), rather than a statement error.
bool isLostConnectionError(const QSqlError& error);
