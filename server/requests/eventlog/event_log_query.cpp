/*
 * Reads the event-log filter out of a request message. The period and mask come from fixed
 * offsets, shared with request 51's reader. For request 12, a list of NUL-terminated channel names
 * follows; each name is checked against Len before it is decoded from cp1251.
 */
#include "requests/eventlog/event_log_query.h"

#include "text/cp1251.h"
#include "wire/byte_io.h"

namespace {
constexpr qsizetype kStart = 26;
constexpr qsizetype kEnd = 34;
constexpr qsizetype kMask = 42;
constexpr qsizetype kNameCount = 43;
constexpr qsizetype kNames = 47;
}  // namespace

std::optional<EventLogFilter> parseEventLogRequest(const QByteArray& m) {
    EventLogFilter f = parseReportChannelsRequest(m);
    const int32_t count = wire::getI32(m, kNameCount);
    if (count < 0) {
        return std::nullopt;
    }
    // Bounds the names by the smaller of the buffer size and the header's Len, so neither bytes
    // past Len nor a Len larger than the buffer is read.
    const qsizetype len = std::min<qsizetype>(m.size(), wire::getI32(m, 0));
    qsizetype at = kNames;
    for (int32_t i = 0; i < count; ++i) {
        if (at >= len) {
            return std::nullopt;
        }
        // The search may find a NUL beyond len, which is refused next. For example, "ab\0" at 47
        // gives nul 49, and the next name starts at 50.
        const qsizetype nul = m.indexOf('\0', at);
        if (nul < 0 || nul >= len) {
            return std::nullopt;
        }
        f.channelNames << cp1251::decode(m.constData() + at, nul - at);
        at = nul + 1;
    }
    return f;
}

EventLogFilter parseReportChannelsRequest(const QByteArray& m) {
    EventLogFilter f;
    f.start = wire::getF64(m, kStart);
    f.end = wire::getF64(m, kEnd);
    f.typeMask = wire::getU8(m, kMask);
    return f;
}
