// Roles and rights: the role list (14), one role's rights (18), the right list
// (19), setting a role's rights (20), adding (22) and deleting (23) a role.

#include "db/builtin_accounts.h"
#include "db/users_store.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/role_rights.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"

namespace users {

namespace {

// Byte positions in the request message, read with rq.text and rq.i32.
constexpr qsizetype kRoleNameAt = 51;
constexpr qsizetype kRoleCodeAt = 26;
constexpr qsizetype kItemCountAt = 34;
constexpr qsizetype kItemsAt = 38;

QString roleNameOf(const Request& rq) {
    // One character more than a stored name is read, so an overlong name cannot match an existing
    // role.
    return rq.text(kRoleNameAt, rolerec::kNameChars + 1);
}

}  // namespace

// The reply holds every role, each written as a record of rolerec::kSize bytes.
void SendRoleList(const Request& rq, const Deps& d) {
    rq.server.SendWhole(listReply(rqSendRoleList, d.users.roleList(), rolerec::kSize, writeRoleRec),
                        rq.handle);
}

void SendRoleToRight(const Request& rq, const Deps& d) {
    rq.server.SendWhole(listReply(rqSendRoleToRight, d.users.rightsOfRole(rq.i32(kRoleCodeAt)),
                                  rolerightrec::kSize, writeRoleRightRec),
                        rq.handle);
}

void SendRightList(const Request& rq, const Deps& d) {
    rq.server.SendWhole(
        listReply(rqSendRightList, d.users.rightList(), rightrec::kSize, writeRightRec), rq.handle);
}

// The role must exist and not be the all-rights role; the items are checked and read, the stored
// rights replaced, the reply sent, and only then are logged-in consoles updated.
void SetRigths(const Request& rq, const Deps& d) {
    ConsoleServer& server = rq.server;
    const int32_t roleCode = rq.i32(kRoleCodeAt);
    const auto name = d.users.roleName(roleCode);
    if (!readOk(rq, name)) {
        return;
    }
    if (!name.value) {
        return answer(rq, errNoRole);
    }
    if (*name.value == builtin::kAllRightsRole) {
        return answer(rq, errChangeAllRightsRole);
    }
    // The items must lie inside the message that carries them.
    const int32_t count = rq.i32(kItemCountAt);
    // With a message of kItemsAt + 3 * rightrec::kSize + 5 bytes, integer division allows a count
    // of at most 3, so a partial trailing item is never read.
    if (count < 0 || count > (rq.message.size() - kItemsAt) / rightrec::kSize) {
        return answer(rq, errUnknownRequest);
    }
    packet::Rights rights{};
    std::vector<int32_t> granted;
    for (int32_t i = 0; i < count; ++i) {
        const TRightRec item = readRightRec(rq.message, kItemsAt + qsizetype(i) * rightrec::kSize);
        if (item.checked == 0) {
            continue;
        }
        // Codes outside 1..kRightCount are still passed on for storing but set nothing in the
        // rights sent to consoles.
        if (item.code >= 1 && item.code <= kRightCount) {
            rights[item.code] = 1;
        }
        granted.push_back(item.code);
    }
    // The role's rights are replaced as a whole or not at all.
    if (!d.users.replaceRoleRights(roleCode, granted)) {
        return answer(rq, errQuery);
    }
    // The reply is already sent, so a failing loginsOfRole only leaves consoles with their old
    // rights.
    server.SendMsg(replies::fixed(rqSetRigths), rq.handle);

    // Every console logged in with this role gets the new rights and notice -45.
    const auto logins = d.users.loginsOfRole(roleCode);
    if (!logins.ok) {
        return;
    }
    for (const QString& login : logins.value) {
        replaceRightsOf(server, login, rights);
    }
}

void AddRole(const Request& rq, const Deps& d) {
    const QString name = roleNameOf(rq);
    const auto role = d.users.findRole(name);
    if (!readOk(rq, role)) {
        return;
    }
    if (role.value) {
        return answer(rq, errRoleExists);
    }
    if (!d.users.addRole(name)) {
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rqAddRole), rq.handle);
}

void DeleteRole(const Request& rq, const Deps& d) {
    const QString name = roleNameOf(rq);
    const auto role = d.users.findRole(name);
    if (!readOk(rq, role)) {
        return;
    }
    if (!role.value) {
        return answer(rq, errNoRole);
    }
    // Compares the stored role name, not the one read from the request.
    if (role.value->name == builtin::kAllRightsRole) {
        return answer(rq, errDeleteAllRightsRole);
    }
    // The second query runs only when the first finds nothing and reads without error.
    if (!refuseIfFound(rq, d.users.roleHasUsers(name), errRoleHasUsers) ||
        !refuseIfFound(rq, d.users.roleHasRights(name), errRoleHasRights)) {
        return;
    }
    if (!d.users.deleteRole(name)) {
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rqDeleteRole), rq.handle);
}

}  // namespace users
