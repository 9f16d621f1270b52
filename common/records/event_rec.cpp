/*
 * Writes and reads the 161-byte event-log record. Both writers end in the raw-pointer overload,
 * which fills the fields at the eventrec offsets from a TEventView. The QByteArray overload grows
 * the buffer and then passes views of the TEventRec's strings, so owned records and borrowed rows
 * share one layout.
 */
#include "records/event_rec.h"

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace eventrec;

// There is no size check here: the caller must provide kSize writable bytes at item.
void writeEventRec(char* item, const TEventView& r) {
    wire::writeLE<int32_t>(item + kCode, r.code);
    // The double takes 8 bytes at offset 4, which is why msgType sits at 12.
    wire::writeLE<double>(item + kDateTime, r.dateTime);
    wire::writeLE<int32_t>(item + kMsgType, r.msgType);
    wire::writeLE<int32_t>(item + kMsgCode, r.msgCode);
    MyCopy(r.msg, item + kMsg, kMsgChars);
    MyCopy(r.channelHardName, item + kChannelHardName, kChannelChars);
    wire::writeLE<int32_t>(item + kMsgWithCmd, r.msgWithCmd);
    MyCopy(r.message, item + kMessage, kMessageChars);
}

void writeEventRec(QByteArray& buf, qsizetype o, const TEventRec& r) {
    // The buffer must grow before buf.data() is taken below, because the append can move the
    // bytes.
    if (buf.size() < o + kSize) {
        buf.append(QByteArray(o + kSize - buf.size(), '\0'));
    }
    // The views point into r and are used only during this call.
    writeEventRec(buf.data() + o, TEventView{r.code, r.dateTime, r.msgType, r.msgCode, r.msg,
                                             r.channelHardName, r.msgWithCmd, r.message});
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
