#pragma once
// The local tables: one SQLite database file in the folder "Local Tables". A
// missing or empty file is created from the schema and filled (rights, the role
// "Все права" and the built-in superuser), so a new service folder works at once.
// Every connection gets a Unicode upper() (Cyrillic logins and role names compare
// as on MS SQL Server) and concat(), so the same statement texts run on both. No
// index or constraint uses them: the stock sqlite3 tool can check and rebuild the file.

#include <QString>
#include <QStringList>

namespace localtables {

inline constexpr const char* kFileName = "SecretaryVelmor.db";

// Opens the database in `folder` (which must exist) on a new QtSql connection
// named `connectionName`, in WAL mode; creates and fills it when it holds no
// tables yet, with `superuserPassword` as the built-in superuser's password. A file
// of an earlier schema is brought up to this one in place, every row kept. Before
// anything in the file changes it must be this service's (every table of the schema, or
// none), pass SQLite's quick check and take a write; otherwise nothing is changed: a refused
// file keeps every byte, and so do its write-ahead log and the log's index beside it. A file
// whose rollback journal holds a transaction its writer did not finish is refused too, naming
// the journal: SQLite rolls it back when it reads the file. A FIFO, a socket or a device under
// the file's name is refused at once, said as what it is, never waited on; so is a file put in
// its place while it is opened. Where the file system cannot lock files, that is said.
// `created`, when given, tells whether this call made the tables (a missing or
// empty file). On failure the connection is removed again and `error` says why.
bool open(const QString& connectionName, const QString& folder, const QString& superuserPassword,
          QString* error, bool* created = nullptr);

// Opens another connection to the database in `folder` (which must exist), read
// only, for a reply worker's thread; WAL mode lets it read while the service writes.
bool openReader(const QString& connectionName, const QString& folder, QString* error);

// Closes and removes the connection.
void close(const QString& connectionName);

// The data definition of the tables and their indexes, one statement each.
const QStringList& schema();

}  // namespace localtables
