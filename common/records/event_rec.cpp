#include "records/event_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace eventrec;

void writeEventRec(QByteArray& buf, qsizetype o, const TEventRec& r) {
    if (buf.size() < o + kSize) {
        buf.append(QByteArray(o + kSize - buf.size(), '\0'));
    }
    wire::putI32(buf, o + kCode, r.code);
    wire::putF64(buf, o + kDateTime, r.dateTime);
    wire::putI32(buf, o + kMsgType, r.msgType);
    wire::putI32(buf, o + kMsgCode, r.msgCode);
    fixedtext::write(buf, o + kMsg, kMsgChars, r.msg);
    fixedtext::write(buf, o + kChannelHardName, kChannelChars, r.channelHardName);
    wire::putI32(buf, o + kMsgWithCmd, r.msgWithCmd);
    fixedtext::write(buf, o + kMessage, kMessageChars, r.message);
}

TEventRec readEventRec(const QByteArray& buf, qsizetype o) {
    TEventRec r;
    r.code = wire::getI32(buf, o + kCode);
    r.dateTime = wire::getF64(buf, o + kDateTime);
    r.msgType = wire::getI32(buf, o + kMsgType);
    r.msgCode = wire::getI32(buf, o + kMsgCode);
    r.msg = fixedtext::read(buf, o + kMsg, kMsgChars + 1);
    r.channelHardName = fixedtext::read(buf, o + kChannelHardName, kChannelChars + 1);
    r.msgWithCmd = wire::getI32(buf, o + kMsgWithCmd);
    r.message = fixedtext::read(buf, o + kMessage, kMessageChars + 1);
    return r;
}
