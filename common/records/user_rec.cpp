/*
 * Packs and unpacks the 251-byte user record. The QByteArray writer grows the buffer, then builds
 * a TUserView that borrows the record's texts and hands it to the pointer writer. That writer puts
 * each field at its offset within the kSize bytes at item. The reader takes each field back from
 * the buffer.
 */
#include "records/user_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace userrec;

// Expects kSize writable bytes at item. Texts go through MyCopy with each field's character limit;
// numbers are written little-endian.
void writeUserRec(char* item, const TUserView& r) {
    wire::writeLE<int32_t>(item + kCode, r.code);
    MyCopy(r.login, item + kLogin, kLoginChars);
    MyCopy(r.roleName, item + kRoleName, kRoleNameChars);
    wire::writeLE<int32_t>(item + kRoleCode, r.roleCode);
    MyCopy(r.password, item + kPassword, kPasswordChars);
    MyCopy(r.surname, item + kSurname, kNameChars);
    MyCopy(r.firstName, item + kFirstName, kNameChars);
    MyCopy(r.patronymic, item + kPatronymic, kNameChars);
    MyCopy(r.notice, item + kNotice, kNoticeChars);
    wire::writeLE<uint8_t>(item + kActive, r.active ? 1 : 0);
    wire::writeLE<double>(item + kMaxLength, r.maxLength);
    MyCopy(r.mailNo, item + kMailNo, kMailNoChars);
    MyCopy(r.mailPassword, item + kMailPassword, kMailPasswordChars);
}

void writeUserRec(QByteArray& buf, qsizetype offset, const TUserRec& rec) {
    if (buf.size() < offset + kSize) {
        buf.append(QByteArray(offset + kSize - buf.size(), '\0'));
    }
    // The values follow TUserView's member order. A new field must be added to both structs and to
    // this list in the same place, or values shift into the wrong fields.
    writeUserRec(buf.data() + offset,
                 TUserView{rec.code, rec.login, rec.roleName, rec.roleCode, rec.password,
                           rec.surname, rec.firstName, rec.patronymic, rec.notice, rec.active,
                           rec.maxLength, rec.mailNo, rec.mailPassword});
}

TUserRec readUserRec(const QByteArray& buf, qsizetype offset) {
    TUserRec r;
    r.code = wire::getI32(buf, offset + kCode);
    // The field size is the character limit plus the NUL: the login reads 21 bytes from offset +
    // 4.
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
