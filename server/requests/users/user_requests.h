#pragma once
// The requests about users, roles and rights: log-in (1), mailbox number check
// (6), user list (13), role list (14), change, add and delete a user (15, 16,
// 24), a role's rights (18), the right list (19), setting a role's rights (20),
// add and delete a role (22, 23).

#include "requests/reply_workers.h"

class LoginGate;
class RequestTable;
class UsersStore;

namespace users {

// What the handlers work on: the service thread's store of users and roles, the
// workers that build the user list, and the gate the password checks of logins pass.
struct Deps {
    UsersStore& users;
    ReplyWorkers& readers;
    LoginGate& logins;
};

void registerHandlers(RequestTable& table, const Deps& deps);

}  // namespace users
