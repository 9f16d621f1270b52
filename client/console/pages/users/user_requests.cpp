/*
 * Builds the request packets of the users page and reads one reply flag. Each builder starts a
 * packet for its request code with packet::make and writes its data at fixed offsets. That data is
 * either a whole user record at the packet body or a fixed-width text at the place that field
 * holds in a user record. Login, role name and mailbox number therefore land where a full user
 * record keeps them. setRights sizes its packet for a count followed by that many right records.
 */
#include "user_requests.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace userrq {

namespace {

constexpr qsizetype kRoleCodeAt = 26;
constexpr qsizetype kRightCountAt = 34;
constexpr qsizetype kRightsAt = 38;
// Each of these offsets is the body offset plus the field's offset inside a user record, so a lone
// text lands where a full record would put it.
constexpr qsizetype kLoginAt = packet::kOffBody + userrec::kLogin;        // 30
constexpr qsizetype kRoleNameAt = packet::kOffBody + userrec::kRoleName;  // 51
constexpr qsizetype kMailNoAt = packet::kOffBody + userrec::kMailNo;      // 250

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

QByteArray roleRights(int32_t roleCode) {
    QByteArray m = packet::make(rqSendRoleToRight);
    wire::putI32(m, kRoleCodeAt, roleCode);
    return m;
}

QByteArray setRights(int32_t roleCode, const std::vector<TRightRec>& rights) {
    const auto n = static_cast<qsizetype>(rights.size());
    // The packet is sized to reach kRightsAt plus one right record per entry; with no rights it
    // ends at kRightsAt and carries a count of 0.
    QByteArray m = packet::make(rqSetRigths, packet::kKindRequest, kRightsAt + n * rightrec::kSize);
    wire::putI32(m, kRoleCodeAt, roleCode);
    wire::putI32(m, kRightCountAt, static_cast<int32_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        // The records follow one another without gaps, record i starting at kRightsAt + i *
        // rightrec::kSize.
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
    // The login is trimmed before it is written; the role names below are written as passed in.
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
    // The number and the login go into the same packet, each at its user-record place.
    fixedtext::write(m, kLoginAt, userrec::kLoginChars, login);
    return m;
}

bool mailNoFree(const QByteArray& reply, qsizetype body) {
    // The flag is read at the mailbox number's offset within the reply body that starts at body;
    // only the byte value 1 gives true.
    return wire::getU8(reply, body + userrec::kMailNo) == 1;
}

}  // namespace userrq
