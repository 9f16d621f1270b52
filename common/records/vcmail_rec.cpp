/*
 * Packs and unpacks one voice-mail list entry at a given offset. The writer first grows the buffer
 * with zeros to o + 79. The flag goes out as 1 or 0 and reads back true for any non-zero byte, and
 * texts are cut to their limits.
 */
#include "records/vcmail_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace vcmailrec;

void writeVcMailListRec(QByteArray& buf, qsizetype o, const TVcMailListRec& r) {
    if (buf.size() < o + kSize) {
        buf.append(QByteArray(o + kSize - buf.size(), '\0'));
    }
    wire::putI32(buf, o + kCode, r.code);
    fixedtext::write(buf, o + kLogin, kLoginChars, r.login);
    wire::putI32(buf, o + kUserCode, r.userCode);
    wire::putF64(buf, o + kDateTime, r.dateTime);
    wire::putF64(buf, o + kLength, r.length);
    fixedtext::write(buf, o + kAbonentNumber, kNumberChars, r.abonentNumber);
    wire::putU8(buf, o + kWasHear, r.wasHear ? 1 : 0);
}

TVcMailListRec readVcMailListRec(const QByteArray& buf, qsizetype o) {
    TVcMailListRec r;
    r.code = wire::getI32(buf, o + kCode);
    r.login = fixedtext::read(buf, o + kLogin, kLoginChars + 1);
    r.userCode = wire::getI32(buf, o + kUserCode);
    r.dateTime = wire::getF64(buf, o + kDateTime);
    r.length = wire::getF64(buf, o + kLength);
    // The number field spans 33 bytes for at most 32 characters.
    r.abonentNumber = fixedtext::read(buf, o + kAbonentNumber, kNumberChars + 1);
    r.wasHear = wire::getU8(buf, o + kWasHear) != 0;
    return r;
}
