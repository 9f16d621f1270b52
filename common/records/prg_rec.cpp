/*
 * Packs a TPrgRec into its 98-byte catalogue layout at an offset and reads it back at the prgrec
 * offsets. The writer gets each text's character limit and the reader gets the field width. The
 * four flags go out as a 1 or 0 byte and read back as true on any nonzero byte. waitMessage and
 * playOverlap are signed int32, so negative values such as -3 round-trip.
 */
#include "records/prg_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace prgrec;

void writePrgRec(QByteArray& buf, qsizetype offset, const TPrgRec& rec) {
    // Growth is only up to the record's end. For example, offset 0 on an empty buffer appends 98
    // bytes.
    if (buf.size() < offset + kSize) {
        buf.append(QByteArray(offset + kSize - buf.size(), '\0'));
    }
    wire::putI32(buf, offset + kCode, rec.code);
    // The name occupies bytes 4 to 34. A 40-character name keeps 30 with its NUL at 34, so notice
    // at 35 is not touched.
    fixedtext::write(buf, offset + kName, kNameChars, rec.name);
    fixedtext::write(buf, offset + kNotice, kNoticeChars, rec.notice);
    wire::putU8(buf, offset + kIsExclusive, rec.isExclusive ? 1 : 0);
    wire::putU8(buf, offset + kOutputOn, rec.outputOn ? 1 : 0);
    wire::putU8(buf, offset + kDTMFDetectOn, rec.dtmfDetectOn ? 1 : 0);
    wire::putI32(buf, offset + kWaitMessage, rec.waitMessage);
    wire::putI32(buf, offset + kPlayOverlap, rec.playOverlap);
    wire::putU8(buf, offset + kDialTone, rec.dialTone ? 1 : 0);
}

TPrgRec readPrgRec(const QByteArray& buf, qsizetype offset) {
    TPrgRec r;
    r.code = wire::getI32(buf, offset + kCode);
    r.name = fixedtext::read(buf, offset + kName, kNameChars + 1);
    r.notice = fixedtext::read(buf, offset + kNotice, kNoticeChars + 1);
    r.isExclusive = wire::getU8(buf, offset + kIsExclusive) != 0;
    r.outputOn = wire::getU8(buf, offset + kOutputOn) != 0;
    r.dtmfDetectOn = wire::getU8(buf, offset + kDTMFDetectOn) != 0;
    r.waitMessage = wire::getI32(buf, offset + kWaitMessage);
    r.playOverlap = wire::getI32(buf, offset + kPlayOverlap);
    r.dialTone = wire::getU8(buf, offset + kDialTone) != 0;
    return r;
}
