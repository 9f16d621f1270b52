/*
 * Copies a TChannelRec to and from its 185-byte packed form at a given offset, field by field at
 * the channelrec offsets. The flags go out as one byte, 1 or 0, and read back as true on any
 * nonzero byte. The four texts go through fixedtext. The writer is given each field's character
 * count, and the reader is given the full width, which is that count plus one for the NUL.
 */
#include "records/channel_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace channelrec;

void writeChannelRec(QByteArray& buf, qsizetype o, const TChannelRec& r) {
    // The buffer grows with zeros only up to the record's end. For example, offset 30 on an empty
    // buffer appends 215 bytes. Bytes beyond the record are kept.
    if (buf.size() < o + kSize) {
        buf.append(QByteArray(o + kSize - buf.size(), '\0'));
    }
    wire::putI32(buf, o + kCode, r.code);
    fixedtext::write(buf, o + kDeviceName, kDeviceNameChars, r.devicename);
    fixedtext::write(buf, o + kChannelHardName, kChannelNameChars, r.channelhardname);
    fixedtext::write(buf, o + kChannelUserName, kChannelNameChars, r.channelusername);
    wire::putI32(buf, o + kProgramCode, r.programcode);
    fixedtext::write(buf, o + kPrgName, kPrgNameChars, r.PrgName);
    wire::putU8(buf, o + kSecretaryActive, r.secretaryactive ? 1 : 0);
    wire::putU8(buf, o + kDeviceActive, r.deviceactive ? 1 : 0);
    wire::putI32(buf, o + kLineState, r.LineState);
    wire::putU8(buf, o + kIsStartedByHand, r.IsStartedByHand ? 1 : 0);
}

TChannelRec readChannelRec(const QByteArray& buf, qsizetype o) {
    TChannelRec r;
    r.code = wire::getI32(buf, o + kCode);
    r.devicename = fixedtext::read(buf, o + kDeviceName, kDeviceNameChars + 1);
    r.channelhardname = fixedtext::read(buf, o + kChannelHardName, kChannelNameChars + 1);
    r.channelusername = fixedtext::read(buf, o + kChannelUserName, kChannelNameChars + 1);
    r.programcode = wire::getI32(buf, o + kProgramCode);
    r.PrgName = fixedtext::read(buf, o + kPrgName, kPrgNameChars + 1);
    // A flag byte of 2 from the wire reads as true and is written back as 1.
    r.secretaryactive = wire::getU8(buf, o + kSecretaryActive) != 0;
    r.deviceactive = wire::getU8(buf, o + kDeviceActive) != 0;
    r.LineState = wire::getI32(buf, o + kLineState);
    r.IsStartedByHand = wire::getU8(buf, o + kIsStartedByHand) != 0;
    return r;
}
