#pragma once
// The console's requests about users, roles and rights that carry a body, and
// the reader of the mailbox check's reply.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "records/role_rights.h"
#include "records/user_rec.h"

namespace userrq {

// Request 18: the role code at 26.
QByteArray roleRights(int32_t roleCode);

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

// Request 6: the mailbox number at 250 and the console user's login at 30.
QByteArray checkMailNo(const QString& number, const QString& login);
// Reply 106, its body from `body`: true when no user has the number (1 at 250).
bool mailNoFree(const QByteArray& reply, qsizetype body);

}  // namespace userrq
