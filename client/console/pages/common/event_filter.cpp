/*
 * Encodes an event-log filter as a request, and derives the period bounds and the type mask from
 * the page's controls.
 */
#include "event_filter.h"

#include "text/cp1251.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace eventquery {

QByteArray request(const EventFilter& f) {
    QByteArray names;
    for (const QString& n : f.channels) {
        // Each name is cut to kChannelChars characters and its encoding to as many bytes, so a
        // name with its NUL takes at most kChannelChars+1 bytes.
        names += cp1251::encode(n.left(kChannelChars)).left(kChannelChars);
        names += '\0';
    }
    QByteArray m = packet::make(rqSendEventLog, packet::kKindRequest, kNamesOffset + names.size());
    wire::putF64(m, packet::kOffBody, f.from);
    wire::putF64(m, packet::kOffBody + 8, f.to);
    wire::putU8(m, kTypeMaskOffset, f.typeMask);
    wire::putI32(m, kCountOffset, static_cast<int32_t>(f.channels.size()));
    m.replace(kNamesOffset, names.size(), names);
    return m;
}

}  // namespace eventquery

tdt::TDateTime periodValue(const PeriodPicker& p) {
    if (!p.dateOn || !p.date.isValid()) {
        // 0 means no bound, used when the date is off or invalid.
        return 0;
    }
    // An unchecked or invalid time counts as midnight of the date.
    const QTime t = p.timeOn && p.time.isValid() ? p.time : QTime(0, 0);
    return tdt::fromWallClock(p.date, t);
}

uint8_t typeMaskOf(const QList<int>& types) {
    uint8_t mask = 0;
    for (int t : types) {
        // Types 1 to 5 map to bits 0 to 4 and other types are dropped, so {1, 3, 7} gives 0b101.
        if (t >= 1 && t <= 5) {
            mask |= static_cast<uint8_t>(1u << (t - 1));
        }
    }
    return mask;
}
