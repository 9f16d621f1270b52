/*
 * Sends each users, roles and rights request through the shared console session. Each body is
 * built by userrq. Lists go to requestList with the size and reader of their record kind. The
 * mailbox check goes to requestRecord with mailNoFree as its reader. Commands that carry no data
 * back go to requestDone, which gives only whether they succeeded.
 */
#include "users_link.h"

#include "list_request.h"
#include "user_list.h"
#include "user_requests.h"
#include "wire/codes.h"

using consolerequests::requestDone;
using consolerequests::requestList;

std::optional<std::vector<TUserRec>> UsersLink::RequestUserList() {
    // The user list goes through its own RequestUserList helper from user_list.h, not through
    // requestList.
    return ::RequestUserList(session_);
}

std::optional<std::vector<TRoleRec>> UsersLink::RequestRoleList() {
    return requestList(session_, packet::make(rqSendRoleList), rolerec::kSize, readRoleRec);
}

std::optional<std::vector<TRoleRightRec>> UsersLink::RequestRoleRights(int32_t roleCode) {
    return requestList(session_, userrq::roleRights(roleCode), rolerightrec::kSize,
                       readRoleRightRec);
}

std::optional<std::vector<TRightRec>> UsersLink::RequestRightList() {
    return requestList(session_, packet::make(rqSendRightList), rightrec::kSize, readRightRec);
}

bool UsersLink::SaveRoleRights(int32_t roleCode, const std::vector<TRightRec>& rights) {
    return requestDone(session_, userrq::setRights(roleCode, rights));
}

std::optional<bool> UsersLink::CheckMailboxNumber(const QString& number) {
    // The login sent with the number is the session's current user's, never the login of the
    // record being edited in the dialog.
    return consolerequests::requestRecord(
        session_, userrq::checkMailNo(number, session_.currentUser().login), userrq::mailNoFree);
}

bool UsersLink::ChangeUser(const TUserRec& user) {
    return requestDone(session_, userrq::changeUser(user));
}

bool UsersLink::AddUser(const TUserRec& user) {
    return requestDone(session_, userrq::addUser(user));
}

bool UsersLink::DeleteUser(const QString& login) {
    return requestDone(session_, userrq::deleteUser(login));
}

bool UsersLink::AddRole(const QString& name) {
    return requestDone(session_, userrq::addRole(name));
}

bool UsersLink::DeleteRole(const QString& name) {
    return requestDone(session_, userrq::deleteRole(name));
}
