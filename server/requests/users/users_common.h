#pragma once
// Helpers shared by the user, role and right handlers.

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

#include "db/my_query.h"
#include "protocol/request_table.h"
#include "requests/users/user_requests.h"
#include "wire/packet.h"

namespace users {

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs one statement on the query (Open for a result set, else ExecSQL). On
// failure the request is answered -35 and false is returned.
bool run(const Request& rq, TMyQuery& q, const QString& sql, Params params, bool withResult);
inline bool open(const Request& rq, TMyQuery& q, const QString& sql, Params params = {}) {
    return run(rq, q, sql, params, true);
}
inline bool exec(const Request& rq, TMyQuery& q, const QString& sql, Params params = {}) {
    return run(rq, q, sql, params, false);
}
// The same, answering nothing on failure (for work after the reply).
bool openQuietly(TMyQuery& q, const QString& sql, Params params);

// The 17 flags of a role from the rows of "select coderight ..." now in the query;
// codes outside 1..17 are ignored.
packet::Rights rightsFromRows(TMyQuery& q);

// Replaces the rights of every live connection logged in as `login` (compared
// without surrounding blanks) and sends each of them notice -45.
void replaceRightsOf(ConsoleServer& server, const QString& login, const packet::Rights& rights);

// A text field of the current row without surrounding blanks.
QString field(TMyQuery& q, const char* name);

// True when every character is a digit 0-9 (an empty text passes).
bool digitsOnly(const QString& text);

}  // namespace users
