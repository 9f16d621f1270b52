#pragma once
// Statement-text helpers shared by both databases: named parameters turned into
// positional ones, the Boolean and date-time forms stored in the tables, and the
// list form of "in (...)" that both databases accept even when it is empty.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "time/tdatetime.h"

namespace sqltext {

// A statement with its named parameters (":prmStr") replaced by "?", and the
// parameter names in order of appearance, lower-cased (names compare without
// regard to case). Colons inside quoted literals, quoted or bracketed names and
// comments are left alone.
struct Positional {
    QString text;
    QStringList names;
};
Positional toPositional(const QString& statement);

// Booleans are the text literals 'true' and 'false' in both databases.
QString boolText(bool value);
// Reads a stored Boolean: "true" in any case, or a non-zero number.
bool boolFromText(QStringView text);

// Date-times in the local tables: "yyyy-MM-dd hh:mm:ss.zzz", the local clock's reading as it
// was given (also one the clock skips), which sorts and compares as text in the order of the
// readings. Empty beyond the calendar.
QString dateTimeText(tdt::TDateTime reading);
QString dateTimeText(const QDateTime& value);  // the reading of the local clock at that moment
QDateTime dateTimeFromText(const QString& text);
// Fast reading of exactly "yyyy-MM-dd hh:mm:ss.zzz" (the form the service writes):
// the date and the milliseconds since midnight. False for any other text.
bool parseDateTimeText(QStringView text, QDate* date, int* msOfDay);

// "(4, 7)" for a list of codes; for an empty list a sub-query that yields no rows,
// so "code in <list>" is false and "code not in <list>" true for every row on both
// databases (an empty "()" is an error on MS SQL Server).
QString numberList(const QList<int>& values);

}  // namespace sqltext
