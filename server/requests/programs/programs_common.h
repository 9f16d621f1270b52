#pragma once
// Helpers shared by the program and subroutine handlers.

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

#include "db/my_query.h"
#include "protocol/request_table.h"

class SecretaryService;

namespace programs {

// What the handlers work on: the service's query, its database connection and
// the prompt folder.
class Context {
public:
    explicit Context(SecretaryService& service) : service_(service) {}
    TMyQuery& query() const;
    // Name of the database connection the query runs on (for transactions).
    QString connectionName() const;
    // The folder "Audio Files Bank".
    QString audioDir() const;

private:
    SecretaryService& service_;
};

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs one statement (Open with a result set, else ExecSQL). On failure the
// request is answered -35 and false is returned.
bool open(const Request& rq, TMyQuery& q, const QString& sql, Params params = {});
bool exec(const Request& rq, TMyQuery& q, const QString& sql, Params params = {});
// The same for an update that stores a byte block as :prmVarBytes.
bool execWithBytes(const Request& rq, TMyQuery& q, const QString& sql, Params params,
                   const QByteArray& bytes);

// Runs a look-up that must find a row: answers -35 when it fails and `missing`
// when it finds nothing; true when a row came back.
bool lookUp(const Request& rq, TMyQuery& q, const QString& sql, int32_t code, int32_t missing);

// Answers -35 or -26 and returns false unless no channel runs the program now.
bool notRunning(const Request& rq, TMyQuery& q, int32_t programCode);

// Answers the request with `code` (an error or notice code).
void answer(const Request& rq, int32_t code);

// A text field of the current row without surrounding blanks.
QString field(TMyQuery& q, const char* name);

}  // namespace programs
