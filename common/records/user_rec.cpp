#include "records/user_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace userrec;

void writeUserRec(QByteArray& buf, qsizetype offset, const TUserRec& rec) {
    if (buf.size() < offset + kSize) {
        buf.append(QByteArray(offset + kSize - buf.size(), '\0'));
    }
    wire::putI32(buf, offset + kCode, rec.code);
    fixedtext::write(buf, offset + kLogin, kLoginChars, rec.login);
    fixedtext::write(buf, offset + kRoleName, kRoleNameChars, rec.roleName);
    wire::putI32(buf, offset + kRoleCode, rec.roleCode);
    fixedtext::write(buf, offset + kPassword, kPasswordChars, rec.password);
    fixedtext::write(buf, offset + kSurname, kNameChars, rec.surname);
    fixedtext::write(buf, offset + kFirstName, kNameChars, rec.firstName);
    fixedtext::write(buf, offset + kPatronymic, kNameChars, rec.patronymic);
    fixedtext::write(buf, offset + kNotice, kNoticeChars, rec.notice);
    wire::putU8(buf, offset + kActive, rec.active ? 1 : 0);
    wire::putF64(buf, offset + kMaxLength, rec.maxLength);
    fixedtext::write(buf, offset + kMailNo, kMailNoChars, rec.mailNo);
    fixedtext::write(buf, offset + kMailPassword, kMailPasswordChars, rec.mailPassword);
}

TUserRec readUserRec(const QByteArray& buf, qsizetype offset) {
    TUserRec r;
    r.code = wire::getI32(buf, offset + kCode);
    r.login = fixedtext::read(buf, offset + kLogin, kLoginChars + 1);
    r.roleName = fixedtext::read(buf, offset + kRoleName, kRoleNameChars + 1);
    r.roleCode = wire::getI32(buf, offset + kRoleCode);
    r.password = fixedtext::read(buf, offset + kPassword, kPasswordChars + 1);
    r.surname = fixedtext::read(buf, offset + kSurname, kNameChars + 1);
    r.firstName = fixedtext::read(buf, offset + kFirstName, kNameChars + 1);
    r.patronymic = fixedtext::read(buf, offset + kPatronymic, kNameChars + 1);
    r.notice = fixedtext::read(buf, offset + kNotice, kNoticeChars + 1);
    r.active = wire::getU8(buf, offset + kActive) != 0;
    r.maxLength = wire::getF64(buf, offset + kMaxLength);
    r.mailNo = fixedtext::read(buf, offset + kMailNo, kMailNoChars + 1);
    r.mailPassword = fixedtext::read(buf, offset + kMailPassword, kMailPasswordChars + 1);
    return r;
}
