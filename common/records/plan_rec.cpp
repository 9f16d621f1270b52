/*
 * Packs a TPlanRec into the 70-byte schedule layout at an offset and reads it back at the planrec
 * offsets. PlanType and Days are single bytes copied as they are, so values outside TPlanType or
 * above the seven day bits pass through unchanged. The three TDateTime fields go out as 8-byte
 * doubles. The name goes through fixedtext with 30 characters plus a NUL.
 */
#include "records/plan_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace planrec;

void writePlanRec(QByteArray& buf, qsizetype offset, const TPlanRec& rec) {
    // Within a 277-byte message at offset 26 nothing is appended. An empty buffer at offset 30
    // grows to 100 bytes.
    if (buf.size() < offset + kSize) {
        buf.append(QByteArray(offset + kSize - buf.size(), '\0'));
    }
    wire::putI32(buf, offset + kID, rec.ID);
    wire::putU8(buf, offset + kIsOn, rec.IsOn ? 1 : 0);
    wire::putI32(buf, offset + kChannelID, rec.ChannelID);
    wire::putI32(buf, offset + kPrgID, rec.PrgID);
    wire::putU8(buf, offset + kPlanType, rec.PlanType);
    wire::putU8(buf, offset + kDays, rec.Days);
    wire::putF64(buf, offset + kDTStart, rec.DTStart);
    wire::putF64(buf, offset + kDTStop, rec.DTStop);
    wire::putF64(buf, offset + kDTDuring, rec.DTDuring);
    // A 40-character name keeps 30, and its NUL lands at record byte 69.
    fixedtext::write(buf, offset + kPrgName, kPrgNameChars, rec.PrgName);
}

TPlanRec readPlanRec(const QByteArray& buf, qsizetype offset) {
    TPlanRec r;
    r.ID = wire::getI32(buf, offset + kID);
    r.IsOn = wire::getU8(buf, offset + kIsOn) != 0;
    r.ChannelID = wire::getI32(buf, offset + kChannelID);
    r.PrgID = wire::getI32(buf, offset + kPrgID);
    r.PlanType = wire::getU8(buf, offset + kPlanType);
    r.Days = wire::getU8(buf, offset + kDays);
    r.DTStart = wire::getF64(buf, offset + kDTStart);
    r.DTStop = wire::getF64(buf, offset + kDTStop);
    r.DTDuring = wire::getF64(buf, offset + kDTDuring);
    r.PrgName = fixedtext::read(buf, offset + kPrgName, kPrgNameChars + 1);
    return r;
}
