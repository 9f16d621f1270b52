#include "user_requests.h"

#include <functional>

#include "server_reply.h"
#include "text/fixed_text.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace userrq {

namespace {

constexpr qsizetype kItemsAt = 30;
constexpr qsizetype kRoleCodeAt = 26;
constexpr qsizetype kRightCountAt = 34;
constexpr qsizetype kRightsAt = 38;
constexpr qsizetype kLoginAt = packet::kOffBody + userrec::kLogin;        // 30
constexpr qsizetype kRoleNameAt = packet::kOffBody + userrec::kRoleName;  // 51
constexpr qsizetype kMailNoAt = packet::kOffBody + userrec::kMailNo;      // 250

// The items of list reply `request` + 100, each read at its offset.
template <typename T>
std::optional<std::vector<T>> readList(const QByteArray& reply, int32_t request, qsizetype itemSize,
                                       const std::function<T(const QByteArray&, qsizetype)>& read) {
    if (serverreply::classify(reply, request) != serverreply::Outcome::Success) {
        return std::nullopt;
    }
    const auto n = serverreply::listCount(reply, itemSize);
    if (!n) {
        return std::nullopt;
    }
    std::vector<T> items;
    items.reserve(static_cast<size_t>(*n));
    for (int32_t i = 0; i < *n; ++i) {
        items.push_back(read(reply, kItemsAt + qsizetype(i) * itemSize));
    }
    return items;
}

QByteArray withUser(int32_t code, const TUserRec& user) {
    QByteArray m = packet::make(code);
    writeUserRec(m, packet::kOffBody, user);
    return m;
}

QByteArray withText(int32_t code, qsizetype offset, int maxChars, const QString& text) {
    QByteArray m = packet::make(code);
    fixedtext::write(m, offset, maxChars, text);
    return m;
}

}  // namespace

QByteArray userList() {
    return packet::make(rqSendUserList);
}

std::optional<std::vector<TUserRec>> readUserList(const QByteArray& reply) {
    return readList<TUserRec>(reply, rqSendUserList, userrec::kSize, readUserRec);
}

QByteArray roleList() {
    return packet::make(rqSendRoleList);
}

std::optional<std::vector<TRoleRec>> readRoleList(const QByteArray& reply) {
    return readList<TRoleRec>(reply, rqSendRoleList, rolerec::kSize, readRoleRec);
}

QByteArray roleRights(int32_t roleCode) {
    QByteArray m = packet::make(rqSendRoleToRight);
    wire::putI32(m, kRoleCodeAt, roleCode);
    return m;
}

std::optional<std::vector<TRoleRightRec>> readRoleRights(const QByteArray& reply) {
    return readList<TRoleRightRec>(reply, rqSendRoleToRight, rolerightrec::kSize, readRoleRightRec);
}

QByteArray rightList() {
    return packet::make(rqSendRightList);
}

std::optional<std::vector<TRightRec>> readRightList(const QByteArray& reply) {
    return readList<TRightRec>(reply, rqSendRightList, rightrec::kSize, readRightRec);
}

QByteArray setRights(int32_t roleCode, const std::vector<TRightRec>& rights) {
    const auto n = static_cast<qsizetype>(rights.size());
    QByteArray m = packet::make(rqSetRigths, packet::kKindRequest, kRightsAt + n * rightrec::kSize);
    wire::putI32(m, kRoleCodeAt, roleCode);
    wire::putI32(m, kRightCountAt, static_cast<int32_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        writeRightRec(m, kRightsAt + i * rightrec::kSize, rights[static_cast<size_t>(i)]);
    }
    return m;
}

QByteArray changeUser(const TUserRec& user) {
    return withUser(rqChangeUser, user);
}

QByteArray addUser(const TUserRec& user) {
    return withUser(rqAddUser, user);
}

QByteArray deleteUser(const QString& login) {
    return withText(rqDeleteUser, kLoginAt, userrec::kLoginChars, login.trimmed());
}

QByteArray addRole(const QString& name) {
    return withText(rqAddRole, kRoleNameAt, userrec::kRoleNameChars, name);
}

QByteArray deleteRole(const QString& name) {
    return withText(rqDeleteRole, kRoleNameAt, userrec::kRoleNameChars, name);
}

QByteArray checkMailNo(const QString& number, const QString& login) {
    QByteArray m = withText(rqCheckVcMailNo, kMailNoAt, userrec::kMailNoChars, number);
    fixedtext::write(m, kLoginAt, userrec::kLoginChars, login);
    return m;
}

std::optional<bool> readMailNoFree(const QByteArray& reply) {
    if (serverreply::classify(reply, rqCheckVcMailNo) != serverreply::Outcome::Success ||
        reply.size() <= kMailNoAt || packet::len(reply) <= kMailNoAt) {
        return std::nullopt;
    }
    return wire::getU8(reply, kMailNoAt) == 1;
}

}  // namespace userrq
