#pragma once
// The handlers of the user, role and right requests, each taking the request
// and the database it works on.

#include "protocol/request_table.h"
#include "requests/users/user_requests.h"

namespace users {

void Authorize(const Request& rq, const Database& db);
void CheckVcMailNo(const Request& rq, const Database& db);
void SendUserList(const Request& rq, const Database& db);
void ChangeUser(const Request& rq, const Database& db);
void AddUser(const Request& rq, const Database& db);
void DeleteUser(const Request& rq, const Database& db);
void SendRoleList(const Request& rq, const Database& db);
void SendRoleToRight(const Request& rq, const Database& db);
void SendRightList(const Request& rq, const Database& db);
void SetRigths(const Request& rq, const Database& db);
void AddRole(const Request& rq, const Database& db);
void DeleteRole(const Request& rq, const Database& db);

}  // namespace users
