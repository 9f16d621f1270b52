/*
 * Packs and unpacks the role, right and role-right records at a given offset of a byte buffer,
 * using the field offsets and text sizes from role_rights.h. Each writer first grows the buffer
 * with zero bytes to offset plus the record size, then puts the fields. Each reader takes every
 * field on its own at its offset, so the order of the steps does not matter.
 */
#include "records/role_rights.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

namespace {

// The buffer only grows, never shrinks: a 10-byte buffer with end 36 gets 26 zero bytes appended,
// while a buffer of 277 bytes is left as it is.
void reserve(QByteArray& buf, qsizetype end) {
    if (buf.size() < end) {
        buf.append(QByteArray(end - buf.size(), '\0'));
    }
}

}  // namespace

void writeRoleRec(QByteArray& buf, qsizetype offset, const TRoleRec& rec) {
    using namespace rolerec;
    reserve(buf, offset + kSize);
    wire::putU8(buf, offset + kFlag, rec.flag);
    fixedtext::write(buf, offset + kName, kNameChars, rec.name);
    wire::putI32(buf, offset + kCode, rec.code);
}

TRoleRec readRoleRec(const QByteArray& buf, qsizetype offset) {
    using namespace rolerec;
    TRoleRec r;
    r.flag = wire::getU8(buf, offset + kFlag);
    // Readers pass the whole field size, the characters plus the NUL (21 for a 20-character name),
    // while writers pass only the character limit.
    r.name = fixedtext::read(buf, offset + kName, kNameChars + 1);
    r.code = wire::getI32(buf, offset + kCode);
    return r;
}

void writeRightRec(QByteArray& buf, qsizetype offset, const TRightRec& rec) {
    using namespace rightrec;
    reserve(buf, offset + kSize);
    wire::putU8(buf, offset + kChecked, rec.checked);
    wire::putI32(buf, offset + kCode, rec.code);
    fixedtext::write(buf, offset + kName, kNameChars, rec.name);
}

TRightRec readRightRec(const QByteArray& buf, qsizetype offset) {
    using namespace rightrec;
    TRightRec r;
    r.checked = wire::getU8(buf, offset + kChecked);
    r.code = wire::getI32(buf, offset + kCode);
    r.name = fixedtext::read(buf, offset + kName, kNameChars + 1);
    return r;
}

void writeRoleRightRec(QByteArray& buf, qsizetype offset, const TRoleRightRec& rec) {
    using namespace rolerightrec;
    reserve(buf, offset + kSize);
    wire::putI32(buf, offset + kRoleCode, rec.roleCode);
    fixedtext::write(buf, offset + kRoleName, kRoleNameChars, rec.roleName);
    wire::putI32(buf, offset + kRightCode, rec.rightCode);
    fixedtext::write(buf, offset + kRightName, kRightNameChars, rec.rightName);
}

TRoleRightRec readRoleRightRec(const QByteArray& buf, qsizetype offset) {
    using namespace rolerightrec;
    TRoleRightRec r;
    r.roleCode = wire::getI32(buf, offset + kRoleCode);
    r.roleName = fixedtext::read(buf, offset + kRoleName, kRoleNameChars + 1);
    r.rightCode = wire::getI32(buf, offset + kRightCode);
    r.rightName = fixedtext::read(buf, offset + kRightName, kRightNameChars + 1);
    return r;
}
