#include "protocol/replies.h"

#include <algorithm>
#include <cstring>

#include "wire/packet.h"

namespace replies {

QByteArray fixed(int32_t request) {
    return packet::make(successCode(request));
}

QByteArray list(int32_t request, qsizetype count, qsizetype itemSize) {
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                packet::listLength(count, itemSize));
    wire::putI32(m, kListCount, static_cast<int32_t>(count));
    return m;
}

QByteArray blob(int32_t request, const QByteArray& data) {
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, data.size() + 27));
    std::memcpy(m.data() + packet::kOffBody, data.constData(), data.size());
    return m;
}

QByteArray counted(int32_t request, const QByteArray& data, bool nul) {
    const qsizetype len = data.size() + 30 + (nul ? 1 : 0);
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, len));
    wire::putI32(m, kListCount, static_cast<int32_t>(data.size()));
    std::memcpy(m.data() + kListItems, data.constData(), data.size());
    return m;
}

}  // namespace replies
