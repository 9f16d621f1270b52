#pragma once
// The users, roles and rights requests through the console's session: each
// sends its request, handles the reply in the standard way (a refusal is shown
// with its text) and gives back what the reply carries.

#include <QString>
#include <optional>
#include <vector>

#include "records/role_rights.h"
#include "records/user_rec.h"

class ConsoleSession;

class UsersLink {
public:
    explicit UsersLink(ConsoleSession& session) : session_(session) {}

    // Request 13.
    std::optional<std::vector<TUserRec>> RequestUserList();
    // Request 14.
    std::optional<std::vector<TRoleRec>> RequestRoleList();
    // Request 18.
    std::optional<std::vector<TRoleRightRec>> RequestRoleRights(int32_t roleCode);
    // Request 19.
    std::optional<std::vector<TRightRec>> RequestRightList();
    // Request 20.
    bool SaveRoleRights(int32_t roleCode, const std::vector<TRightRec>& rights);
    // Request 6 for `number`: whether no user has it.
    std::optional<bool> CheckMailboxNumber(const QString& number);

    bool ChangeUser(const TUserRec& user);  // 15
    bool AddUser(const TUserRec& user);     // 16
    bool DeleteUser(const QString& login);  // 24
    bool AddRole(const QString& name);      // 22
    bool DeleteRole(const QString& name);   // 23

private:
    ConsoleSession& session_;
};
