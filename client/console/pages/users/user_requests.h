#pragma once
// The console's requests about users, roles and rights, and readers of their
// replies. Readers check counts against the bytes that carry them: a reply
// that lies reads as nothing.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "records/role_rights.h"
#include "records/user_rec.h"

namespace userrq {

// Request 13, no body; reply 113: TUserRec items.
QByteArray userList();
std::optional<std::vector<TUserRec>> readUserList(const QByteArray& reply);

// Request 14, no body; reply 114: TRoleRec items.
QByteArray roleList();
std::optional<std::vector<TRoleRec>> readRoleList(const QByteArray& reply);

// Request 18: the role code at 26; reply 118: TRoleRightRec items.
QByteArray roleRights(int32_t roleCode);
std::optional<std::vector<TRoleRightRec>> readRoleRights(const QByteArray& reply);

// Request 19, no body; reply 119: TRightRec items.
QByteArray rightList();
std::optional<std::vector<TRightRec>> readRightList(const QByteArray& reply);

// Request 20: the role code at 26, the item count at 34 and the items from 38,
// max(38 + 106 n, 277) bytes; a checked item gives the role that right.
QByteArray setRights(int32_t roleCode, const std::vector<TRightRec>& rights);

// Requests 15 (change) and 16 (add): the record at 26.
QByteArray changeUser(const TUserRec& user);
QByteArray addUser(const TUserRec& user);
// Request 24: the login, blanks trimmed, at 30.
QByteArray deleteUser(const QString& login);

// Requests 22 (add) and 23 (delete): the role name at 51.
QByteArray addRole(const QString& name);
QByteArray deleteRole(const QString& name);

// Request 6: the mailbox number at 250 and the console user's login at 30;
// reply 106: 1 at 250 when no user has the number.
QByteArray checkMailNo(const QString& number, const QString& login);
std::optional<bool> readMailNoFree(const QByteArray& reply);

}  // namespace userrq
