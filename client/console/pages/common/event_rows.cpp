/*
 * Keeps a reply's bytes and its row count, and reads each field of row i at kItemsAt + i ×
 * eventrec::kSize, plus the field's offset. fromReply takes a reply only when listCount accepts
 * its count for the record size. replyOf builds such a reply from records, and of() chains the
 * two.
 */
#include "event_rows.h"

#include "server_reply.h"
#include "text/fixed_text.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {
// The rows start at byte 30; the row count is the 4 bytes before them, at 26.
constexpr qsizetype kItemsAt = 30;
}

std::optional<EventRows> EventRows::fromReply(const QByteArray& reply) {
    // Nothing when the count does not fit the reply. The tests refuse one row too many, a negative
    // count and a very large one.
    const auto n = serverreply::listCount(reply, eventrec::kSize);
    if (!n) {
        return std::nullopt;
    }
    EventRows rows;
    rows.bytes_ = reply;
    rows.count_ = *n;
    return rows;
}

QByteArray EventRows::replyOf(const std::vector<TEventRec>& records) {
    const auto n = static_cast<qsizetype>(records.size());
    QByteArray m = packet::make(successCode(rqSendEventLog), packet::kKindRequest,
                                packet::listLength(n, eventrec::kSize));
    wire::putI32(m, kItemsAt - 4, static_cast<int32_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        writeEventRec(m, kItemsAt + i * eventrec::kSize, records[i]);
    }
    return m;
}

// i must lie in 0..size() - 1; fromReply has checked that this many rows fit the bytes.
const char* EventRows::item(int i) const {
    return bytes_.constData() + kItemsAt + qsizetype(i) * eventrec::kSize;
}

int32_t EventRows::i32(int i, qsizetype field) const {
    return wire::readLE<int32_t>(item(i) + field);
}

double EventRows::dateTime(int i) const {
    return wire::readLE<double>(item(i) + eventrec::kDateTime);
}

QString EventRows::msg(int i) const {
    // A field holds its characters and one more byte for the NUL.
    return fixedtext::read(item(i) + eventrec::kMsg, eventrec::kMsgChars + 1);
}

QString EventRows::channel(int i) const {
    return fixedtext::read(item(i) + eventrec::kChannelHardName, eventrec::kChannelChars + 1);
}

QString EventRows::message(int i) const {
    return fixedtext::read(item(i) + eventrec::kMessage, eventrec::kMessageChars + 1);
}

TEventRec EventRows::at(int i) const {
    return readEventRec(bytes_, kItemsAt + qsizetype(i) * eventrec::kSize);
}
