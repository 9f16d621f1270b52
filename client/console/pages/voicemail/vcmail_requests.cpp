/*
 * Builds the voice-mail request packets and parses their replies at fixed byte offsets. Each
 * reader first checks through serverreply::classify that the reply is a success for the matching
 * request. It then checks counts against the reply's bytes before reading them. readChunk returns
 * a view into the reply, so the reply must outlive the Chunk.
 */
#include "vcmail_requests.h"

#include "server_reply.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace vcmail {

namespace {
// Field offsets in request 29.
constexpr qsizetype kCodeAt = 26;
constexpr qsizetype kOffsetAt = 30;
constexpr qsizetype kWantedAt = 53;

// Field offsets in reply 129. The sound bytes start at kDataAt, right after their count.
constexpr qsizetype kTotalAt = 30;
constexpr qsizetype kLastAt = 34;
constexpr qsizetype kFormatAt = 35;
constexpr qsizetype kBytesAt = 53;
constexpr qsizetype kDataAt = 57;
}  // namespace

QByteArray listRequest() {
    return packet::make(rqSendVcMailList);
}

std::optional<std::vector<TVcMailListRec>> readList(const QByteArray& reply) {
    if (serverreply::classify(reply, rqSendVcMailList) != serverreply::Outcome::Success) {
        return std::nullopt;
    }
    const auto n = serverreply::listCount(reply, vcmailrec::kSize);
    if (!n) {
        return std::nullopt;
    }
    std::vector<TVcMailListRec> out;
    out.reserve(static_cast<size_t>(*n));
    // Records lie back to back from byte 30: record 2 starts at 30 + 2 * vcmailrec::kSize.
    for (int32_t i = 0; i < *n; ++i) {
        out.push_back(readVcMailListRec(reply, 30 + qsizetype(i) * vcmailrec::kSize));
    }
    return out;
}

QByteArray chunkRequest(int32_t code, int32_t offset, int32_t wanted) {
    QByteArray m = packet::make(rqSendChunkVcMail);
    wire::putI32(m, kCodeAt, code);
    wire::putI32(m, kOffsetAt, offset);
    wire::putI32(m, kWantedAt, wanted);
    return m;
}

std::optional<Chunk> readChunk(const QByteArray& reply, int32_t wanted) {
    // The declared length must lie within the bytes received, so bounding the data by packet::len
    // below keeps the view inside the reply.
    if (serverreply::classify(reply, rqSendChunkVcMail) != serverreply::Outcome::Success ||
        reply.size() < kDataAt || packet::len(reply) > reply.size()) {
        return std::nullopt;
    }
    Chunk c;
    c.totalSize = wire::getI32(reply, kTotalAt);
    c.last = wire::getU8(reply, kLastAt) != 0;
    c.format = WaveFormatEx::fromBytes(reply.constData() + kFormatAt);
    const int32_t b = wire::getI32(reply, kBytesAt);
    // Rejects a negative count, one above wanted or past the declared length, and a negative
    // total. It also rejects an empty chunk short of the end when bytes were wanted: with wanted
    // 100 and b 0, only a last chunk passes.
    if (b < 0 || b > wanted || b > packet::len(reply) - kDataAt || c.totalSize < 0 ||
        (b == 0 && !c.last && wanted > 0)) {
        return std::nullopt;
    }
    c.bytes = QByteArrayView(reply.constData() + kDataAt, b);
    return c;
}

QByteArray deleteRequest(const std::vector<int32_t>& codes) {
    const qsizetype n = static_cast<qsizetype>(codes.size());
    // Thirty header bytes plus four per code: three codes give 42.
    QByteArray m = packet::make(rqDeleteVcMail, packet::kKindRequest, 30 + 4 * n);
    wire::putI32(m, 26, static_cast<int32_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        wire::putI32(m, 30 + 4 * i, codes[static_cast<size_t>(i)]);
    }
    return m;
}

}  // namespace vcmail
