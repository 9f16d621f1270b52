/*
 * Runs SQL on a named QtSql connection: the statement lines are joined, named parameters are
 * turned into positional ones, and each is bound with a type chosen from its name. A result is
 * either copied whole into TMyDataSet (Open) or kept as a forward cursor (OpenForward): a
 * SqliteCursor on the local tables, a QSqlQuery on MS SQL. Values set through TMyParam are stored
 * in the query's values_ and read back by boundValue at run time. Every failure goes through fail,
 * which sets Failed, LostConnection and lastError, logs the statement and drops the rows. Callers
 * bind, build the text and set parameters before running.
 */
#include "db/my_query.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>
#include <optional>

#include "db/sql_text.h"
#include "db/sqlite_cursor.h"
#include "log/service_log.h"

namespace {

const QChar kCr(13);

// The kind of a parameter follows from its name, as the original components
// declared them beforehand.
enum class ParamKind { Text, Integer, Boolean, DateTime, Bytes, Other };

// Expects a name that is already lower-cased, because SetName lower-cases on entry. Matching is by
// prefix, so "prmint10" is Integer. Only the exact "prmvarbytes" is Bytes; "prmvarbytes2" falls to
// Other.
ParamKind kindOf(const QString& lowerName) {
    if (lowerName.startsWith(QLatin1String("prmstr"))) {
        return ParamKind::Text;
    }
    if (lowerName.startsWith(QLatin1String("prmint"))) {
        return ParamKind::Integer;
    }
    if (lowerName.startsWith(QLatin1String("prmbool"))) {
        return ParamKind::Boolean;
    }
    if (lowerName.startsWith(QLatin1String("prmdatetime"))) {
        return ParamKind::DateTime;
    }
    if (lowerName == QLatin1String("prmvarbytes")) {
        return ParamKind::Bytes;
    }
    return ParamKind::Other;
}

// A null that still carries its type, so the driver gets a typed null for the parameter rather
// than an untyped one.
template <typename T>
QVariant typedNull() {
    return QVariant(QMetaType::fromType<T>());
}

// The local tables' text form "yyyy-MM-dd hh:mm:ss.zzz" is the reading itself: read without
// any time-zone work. False for any other text.
bool tdtFromText(QStringView text, tdt::TDateTime* value) {
    QDate date;
    int ms = 0;
    // Yields the date and the milliseconds since midnight separately; the time part is rebuilt
    // from those milliseconds.
    if (!sqltext::parseDateTimeText(text, &date, &ms)) {
        return false;
    }
    *value = tdt::fromWallClock(date, QTime::fromMSecsSinceStartOfDay(ms));
    return true;
}

// The reading a date-time value holds: a TDateTime double as it is, a stored text, or a
// QDateTime's date and time (a driver's local value keeps them even where Qt finds the reading
// missing from the clock). Empty for null and for anything without a date.
std::optional<tdt::TDateTime> readingOf(const QVariant& v) {
    if (v.isNull()) {
        return std::nullopt;
    }
    // Numbers are already TDateTime doubles and are returned without any conversion.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        return v.toDouble();
    }
    QDateTime d;
    // Text is first tried in the exact local form, then through the more general text parser.
    if (v.metaType().id() == QMetaType::QString) {
        tdt::TDateTime value = 0;
        if (tdtFromText(v.toString(), &value)) {
            return value;
        }
        d = sqltext::dateTimeFromText(v.toString());
    } else {
        d = v.toDateTime();
    }
    // A value that converts to no date, such as non-date text, counts as no reading at all.
    if (!d.date().isValid()) {
        return std::nullopt;
    }
    return tdt::fromDateTime(d);
}

// Joins both texts without saying a part twice. With database text "X failed" and driver text
// "failed", the result is just "X failed". When both are empty the result is empty, which makes
// fail log its shorter form.
QString errorText(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (db.isEmpty()) {
        return driver;
    }
    if (driver.isEmpty() || db.contains(driver)) {
        return db;
    }
    return db + QLatin1Char(' ') + driver;
}

}  // namespace

// ---- TMyField --------------------------------------------------------------

QString TMyField::AsString() const {
    if (value_.metaType().id() == QMetaType::Bool) {
        return sqltext::boolText(value_.toBool());
    }
    if (value_.metaType().id() == QMetaType::QByteArray) {
        // Latin-1 maps each byte to exactly one character, so no byte sequence is rejected or
        // merged.
        return QString::fromLatin1(value_.toByteArray());
    }
    return value_.toString();
}

int TMyField::AsInteger() const {
    // Text such as " 42" is trimmed before conversion; text that is not a number gives 0.
    if (value_.metaType().id() == QMetaType::QString) {
        return value_.toString().trimmed().toInt();
    }
    return value_.toInt();
}

bool TMyField::AsBoolean() const {
    // Null is checked first, so a null never reaches the text parse.
    if (value_.isNull()) {
        return false;
    }
    if (value_.metaType().id() == QMetaType::Bool) {
        return value_.toBool();
    }
    // Non-bool values, numbers included, go through their text form into boolFromText.
    return sqltext::boolFromText(value_.toString());
}

QDateTime TMyField::AsDateTime() const {
    const auto reading = readingOf(value_);
    return reading ? tdt::toDateTime(*reading) : QDateTime();
}

tdt::TDateTime TMyField::AsTDateTime() const {
    return readingOf(value_).value_or(0.0);
}

QByteArray TMyField::AsBytes() const {
    return value_.toByteArray();
}

// ---- TMyDataSet ------------------------------------------------------------

void TMyDataSet::clear() {
    names_.clear();
    index_.clear();
    rows_.clear();
    row_ = 0;
}

// Clears the rows first, so the columns and the rows always belong to the same result. Names are
// compared lower-cased. ["name","Name","name"] becomes "name","Name_1","name_2". With
// ["name","name_1","name"], the third skips the taken "name_1" and becomes "name_2".
void TMyDataSet::setColumns(const QStringList& names) {
    clear();
    for (const QString& raw : names) {
        QString name = raw;
        for (int n = 1; index_.contains(name.toLower()); ++n) {
            name = raw + QLatin1Char('_') + QString::number(n);
        }
        index_.insert(name.toLower(), static_cast<int>(names_.size()));
        names_.append(name);
    }
}

bool TMyDataSet::HasField(const QString& name) const {
    return index_.contains(name.toLower());
}

int TMyDataSet::FieldIndex(const QString& name) const {
    return index_.value(name.toLower(), -1);
}

TMyField TMyDataSet::FieldByName(const QString& name) const {
    const auto it = index_.constFind(name.toLower());
    // The Eof check keeps rows_[row_] in range; each row has one value per column as run fills it.
    if (it == index_.constEnd() || Eof()) {
        return TMyField();
    }
    return TMyField(rows_[row_][static_cast<size_t>(*it)]);
}

// ---- TMyParam --------------------------------------------------------------

void TMyParam::SetValue(const QVariant& value) {
    // Stores the value under the name last given to ParamByName, already lower-cased. An earlier
    // value for that name is replaced.
    owner_.values_.insert(name_, value);
}

void TMyParam::LoadFromStream(const QByteArray& bytes) {
    // An empty block is still a value (zero bytes), not null.
    owner_.values_.insert(name_, bytes.isNull() ? QByteArray("") : bytes);
}

// ---- TMyQuery --------------------------------------------------------------

TMyQuery::TMyQuery() : param_(*this) {}

TMyQuery::~TMyQuery() = default;

// Only records the choice; the current result and the statement lines stay as they are.
void TMyQuery::Bind(bool isADO, const QString& adoConnection, const QString& localConnection) {
    isADO_ = isADO;
    adoConnection_ = adoConnection;
    localConnection_ = localConnection;
    failed_ = false;
    lostConnection_ = false;
}

// Resetting the cursors releases a forward statement that has not been read to its end.
void TMyQuery::Close() {
    dataSet_.clear();
    cursor_.reset();
    lite_.reset();
}

void TMyQuery::ClearSQL() {
    // Parameter values are cleared with the text, so none carry over into the next statement.
    lines_.clear();
    values_.clear();
}

void TMyQuery::AddSQL(const QString& line) {
    lines_.append(line);
}

// All names share one setter object. A reference kept from an earlier call sets whichever name was
// selected last.
TMyParam& TMyQuery::ParamByName(const QString& name) {
    param_.SetName(name);
    return param_;
}

bool TMyQuery::Open() {
    return run(Mode::Stored);
}

bool TMyQuery::ExecSQL() {
    return run(Mode::Exec);
}

bool TMyQuery::OpenForward() {
    return run(Mode::Forward);
}

// At the end or on an error the cursor is reset, so later Next calls return false and Field
// returns null. The error tells a failure apart from the plain end of the rows.
bool TMyQuery::Next() {
    if (lite_) {
        QSqlError error;
        if (lite_->next(&error)) {
            return true;
        }
        lite_.reset();
        if (error.isValid()) {
            fail(error, true);
        }
        return false;
    }
    if (!cursor_) {
        return false;
    }
    if (cursor_->next()) {
        return true;
    }
    // The error is taken before the reset because the QSqlQuery that holds it is destroyed there.
    const QSqlError error = cursor_->lastError();
    cursor_.reset();
    if (error.isValid()) {
        fail(error, true);
    }
    return false;
}

// Reads only a forward cursor. After Open the rows are in DataSet(), and Field returns null.
TMyField TMyQuery::Field(int index) const {
    if (index < 0) {
        return TMyField();
    }
    if (lite_) {
        return TMyField(lite_->value(index));
    }
    return cursor_ ? TMyField(cursor_->value(index)) : TMyField();
}

int TMyQuery::FieldInteger(int index) const {
    if (lite_ && index >= 0) {
        switch (lite_->type(index)) {
            case SQLITE_NULL:
                return 0;
            case SQLITE_INTEGER: {
                const qint64 v = lite_->integer(index);
                // A 64-bit value such as 3000000000 does not fit into an int, so it falls through
                // to the general path instead of being truncated here.
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                    return static_cast<int>(v);
                }
                break;
            }
            default:
                break;
        }
    }
    return Field(index).AsInteger();
}

bool TMyQuery::FieldBoolean(int index) const {
    if (lite_ && index >= 0) {
        switch (lite_->type(index)) {
            case SQLITE_TEXT:
                return sqltext::boolFromText(lite_->text(index));
            case SQLITE_NULL:
                return false;
            default:
                break;
        }
    }
    return Field(index).AsBoolean();
}

tdt::TDateTime TMyQuery::FieldTDateTime(int index) const {
    tdt::TDateTime value = 0;
    // Only text in the exact local form is handled here. Any other text goes through Field, where
    // readingOf also tries the general parser.
    if (lite_ && index >= 0 && lite_->type(index) == SQLITE_TEXT &&
        tdtFromText(lite_->text(index), &value)) {
        return value;
    }
    return Field(index).AsTDateTime();
}

QStringView TMyQuery::FieldText(int index) const {
    if (lite_ && index >= 0) {
        switch (lite_->type(index)) {
            case SQLITE_TEXT:
                return lite_->text(index);
            case SQLITE_NULL:
                return {};
            default:
                break;
        }
    }
    if (index < 0) {
        return {};
    }
    // Each column keeps its own converted string. The returned view therefore stays valid until
    // that same column is converted again.
    if (texts_.size() <= static_cast<size_t>(index)) {
        texts_.resize(static_cast<size_t>(index) + 1);
    }
    QString& held = texts_[static_cast<size_t>(index)];
    held = Field(index).AsString();
    return held;
}

QVariant TMyQuery::boundValue(const QString& lowerName) const {
    // A name that was never set counts as null. For example, "prmbool1" given the QString "TRUE"
    // is parsed with boolFromText, and the result is bound as boolText's text.
    const ParamKind kind = kindOf(lowerName);
    const auto it = values_.constFind(lowerName);
    const bool isNull = it == values_.constEnd() || it->isNull();
    switch (kind) {
        case ParamKind::Text:
            return isNull ? typedNull<QString>() : QVariant(it->toString());
        case ParamKind::Integer:
            return isNull ? typedNull<int>() : QVariant(it->toInt());
        case ParamKind::Boolean:
            if (isNull) {
                // Booleans are stored as text, so their null is a text null.
                return typedNull<QString>();
            }
            return sqltext::boolText(it->metaType().id() == QMetaType::QString
                                         ? sqltext::boolFromText(it->toString())
                                         : it->toBool());
        case ParamKind::DateTime: {
            // The reading goes to the database as it was given, also one the clock skips.
            const auto reading = isNull ? std::nullopt : readingOf(*it);
            const tdt::WallClock w = reading ? tdt::wallClock(*reading) : tdt::WallClock();
            // MS SQL gets a QDateTime built from the wall clock; the local tables get the text
            // form. A reading without a valid wall clock binds a typed null on either side.
            if (isADO_) {
                return w.isValid() ? QVariant(tdt::wallClockInUtc(*reading))
                                   : typedNull<QDateTime>();
            }
            return w.isValid() ? QVariant(sqltext::dateTimeText(*reading)) : typedNull<QString>();
        }
        case ParamKind::Bytes:
            return isNull ? typedNull<QByteArray>() : QVariant(it->toByteArray());
        case ParamKind::Other:
            break;
    }
    // Other names bind the value exactly as it was given.
    return isNull ? QVariant() : *it;
}

bool TMyQuery::run(Mode mode) {
    const QString connection = isADO_ ? adoConnection_ : localConnection_;
    // Returns without touching Failed or the current result.
    if (connection.isEmpty()) {
        return false;
    }
    // Resetting the state here keeps a result or failure of an earlier run from leaking into this
    // one.
    failed_ = false;
    lostConnection_ = false;
    dataSet_.clear();
    cursor_.reset();
    lite_.reset();
    const bool withResult = mode != Mode::Exec;

    // The false argument means the connection is not opened here; it must already be open.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // Local forward reads bypass QSqlQuery and use SQLite's own cursor.
    if (mode == Mode::Forward && !isADO_) {
        return openLocalForward(db);
    }
    auto q = std::make_unique<QSqlQuery>(db);
    // Forward-only, so QtSql keeps no copy of the rows for moving backwards.
    q->setForwardOnly(true);
    const sqltext::Positional p = sqltext::toPositional(SQLText());
    bool ok = q->prepare(p.text);
    if (ok) {
        // Binds one value per name in p.names, in order, so a name that occurs several times is
        // bound at each place.
        for (const QString& name : p.names) {
            q->addBindValue(boundValue(name));
        }
        ok = q->exec();
    }
    if (ok && withResult) {
        const QSqlRecord rec = q->record();
        QStringList names;
        for (int i = 0; i < rec.count(); ++i) {
            names.append(rec.fieldName(i));
        }
        dataSet_.setColumns(names);
    }
    if (ok && mode == Mode::Forward) {
        cursor_ = std::move(q);
        return true;
    }
    if (ok && mode == Mode::Stored) {
        const int columns = dataSet_.FieldCount();
        while (q->next()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                row.push_back(q->value(i));
            }
            dataSet_.appendRow(std::move(row));
        }
        // next() returning false means either the end of the rows or an error; the error decides
        // between the two.
        ok = !q->lastError().isValid();
    }
    if (ok) {
        return true;
    }
    QSqlError error = q->lastError();
    // When the query reports nothing but the connection is closed, the connection's own error
    // explains the failure.
    if (!error.isValid() && !db.isOpen()) {
        error = db.lastError();
    }
    q.reset();
    fail(error, withResult);
    return false;
}

bool TMyQuery::openLocalForward(const QSqlDatabase& db) {
    const sqltext::Positional p = sqltext::toPositional(SQLText());
    // Binds the same way run does, but collects the values into a list for SqliteCursor::open.
    QVariantList values;
    for (const QString& name : p.names) {
        values.append(boundValue(name));
    }
    QSqlError error;
    lite_ = SqliteCursor::open(db, p.text, values, &error);
    if (!lite_) {
        fail(error, true);
        return false;
    }
    dataSet_.setColumns(lite_->columns());
    return true;
}

// A failure while reading forward rows also reports withResult, so it is logged as TMyQuery.Open.
void TMyQuery::fail(const QSqlError& error, bool withResult) {
    const QString statement = SQLText();
    const QString connection = isADO_ ? adoConnection_ : localConnection_;
    const bool open = QSqlDatabase::database(connection, false).isOpen();
    failed_ = true;
    lastError_ = error;
    // Only MS SQL failures are marked as lost. A connection that is closed after the failure
    // counts as lost even when the error itself looks like a statement error.
    lostConnection_ = isADO_ && (isLostConnectionError(error) || !open);
    const QString message = errorText(error);
    QString text =
        QStringLiteral("Ошибка при выполнении запроса!") + kCr + QStringLiteral("Запрос: ");
    // With no message, an ExecSQL statement is logged without quotes; with a message, the
    // statement is always quoted.
    if (message.isEmpty()) {
        text += withResult ? QLatin1Char('"') + statement + QLatin1Char('"') : statement;
    } else {
        text += QLatin1Char('"') + statement + QLatin1Char('"') + kCr;
        text += (withResult || isADO_) ? QStringLiteral("Сообщение сервера: ")
                                       : QStringLiteral("Сообщение: ");
        text += message;
    }
    WriteLogMsg(QStringLiteral("Ошибка"),
                withResult ? QStringLiteral("TMyQuery.Open") : QStringLiteral("TMyQuery.ExecSQL"),
                isADO_ ? QStringLiteral("MS SQL") : QStringLiteral("Local SQL"), text);
    // Dropping the dataset means no partly read rows remain after a failure.
    dataSet_.clear();
}

bool isLostConnectionError(const QSqlError& error) {
    // A QtSql connection error is enough on its own, and the text checks are skipped.
    if (error.type() == QSqlError::ConnectionError) {
        return true;
    }
    // Class 08 SQLSTATEs are connection exceptions; the FreeTDS driver reports a
    // dead link as "Communication link failure" (08S01) or with the native codes of
    // its read, write, time-out and dead-connection errors.
    const QString all = error.nativeErrorCode() + QLatin1Char(' ') + error.text();
    // A substring search over the code and the text, because the SQLSTATE may appear in either.
    for (const char* state : {"08S01", "08001", "08003", "08004", "08007", "HYT01"}) {
        if (all.contains(QLatin1String(state))) {
            return true;
        }
    }
    const QString native = error.nativeErrorCode().trimmed();
    for (const char* code : {"20003", "20004", "20006", "20047"}) {
        // Native codes must match exactly after trimming, so a longer code that contains these
        // digits does not count.
        if (native == QLatin1String(code)) {
            return true;
        }
    }
    for (const char* text :
         {"Communication link failure", "Read from the server failed", "Write to the server failed",
          "DBPROCESS is dead", "connection timed out"}) {
        // The phrases are matched without regard to case.
        if (all.contains(QLatin1String(text), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}
