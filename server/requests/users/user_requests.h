#pragma once
// The requests about users, roles and rights: log-in (1), mailbox number check
// (6), user list (13), role list (14), change, add and delete a user (15, 16,
// 24), a role's rights (18), the right list (19), setting a role's rights (20),
// add and delete a role (22, 23).

#include <QString>

class RequestTable;
class TMyQuery;

namespace users {

// What the handlers work on: the query that serves console requests and the
// name of its database connection (for the one transaction of request 20).
struct Database {
    TMyQuery& query;
    QString connectionName;
};

void registerHandlers(RequestTable& table, const Database& db);

}  // namespace users
