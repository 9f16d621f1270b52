#include "users_link.h"

#include "console_session.h"
#include "message_kind.h"
#include "server_errors.h"
#include "user_requests.h"
#include "wire/codes.h"
#include "wire/packet.h"

template <typename Read>
auto UsersLink::ask(const QByteArray& message, int32_t request, Read read)
    -> decltype(read(QByteArray())) {
    const QByteArray reply = session_.request(message);
    if (!session_.replySucceeded(reply, request)) {
        return std::nullopt;
    }
    auto result = read(reply);
    if (!result) {
        session_.myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                              static_cast<int>(MsgType::Error));
    }
    return result;
}

bool UsersLink::send(const QByteArray& message, int32_t request) {
    return session_.replySucceeded(session_.request(message), request);
}

std::optional<std::vector<TUserRec>> UsersLink::RequestUserList() {
    return ask(userrq::userList(), rqSendUserList, userrq::readUserList);
}

std::optional<std::vector<TRoleRec>> UsersLink::RequestRoleList() {
    return ask(userrq::roleList(), rqSendRoleList, userrq::readRoleList);
}

std::optional<std::vector<TRoleRightRec>> UsersLink::RequestRoleRights(int32_t roleCode) {
    return ask(userrq::roleRights(roleCode), rqSendRoleToRight, userrq::readRoleRights);
}

std::optional<std::vector<TRightRec>> UsersLink::RequestRightList() {
    return ask(userrq::rightList(), rqSendRightList, userrq::readRightList);
}

bool UsersLink::SaveRoleRights(int32_t roleCode, const std::vector<TRightRec>& rights) {
    return send(userrq::setRights(roleCode, rights), rqSetRigths);
}

std::optional<bool> UsersLink::CheckMailboxNumber(const QString& number) {
    return ask(userrq::checkMailNo(number, session_.currentUser().login), rqCheckVcMailNo,
               userrq::readMailNoFree);
}

bool UsersLink::ChangeUser(const TUserRec& user) {
    return send(userrq::changeUser(user), rqChangeUser);
}

bool UsersLink::AddUser(const TUserRec& user) {
    return send(userrq::addUser(user), rqAddUser);
}

bool UsersLink::DeleteUser(const QString& login) {
    return send(userrq::deleteUser(login), rqDeleteUser);
}

bool UsersLink::AddRole(const QString& name) {
    return send(userrq::addRole(name), rqAddRole);
}

bool UsersLink::DeleteRole(const QString& name) {
    return send(userrq::deleteRole(name), rqDeleteRole);
}
