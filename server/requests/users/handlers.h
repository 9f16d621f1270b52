/*
 * Gives all user, role and right handlers one signature, taking the request and the module's Deps,
 * so each can be bound into the request table the same way.
 */
#pragma once
// The handlers of the user, role and right requests.

#include "protocol/request_table.h"
#include "requests/users/user_requests.h"

namespace users {

// Returns before the reply is sent. The answer is given later through a deferred reply, once the
// login gate's turn has compared the password.
void Authorize(const Request& rq, const Deps& d);
void CheckVcMailNo(const Request& rq, const Deps& d);
void SendUserList(const Request& rq, const Deps& d);
void ChangeUser(const Request& rq, const Deps& d);
void AddUser(const Request& rq, const Deps& d);
void DeleteUser(const Request& rq, const Deps& d);
void SendRoleList(const Request& rq, const Deps& d);
void SendRoleToRight(const Request& rq, const Deps& d);
void SendRightList(const Request& rq, const Deps& d);
void SetRigths(const Request& rq, const Deps& d);
void AddRole(const Request& rq, const Deps& d);
void DeleteRole(const Request& rq, const Deps& d);

}  // namespace users
