/*
 * Builds reply messages on top of packet::make, which returns a zeroed message with its header
 * set. Each builder only writes its count and payload. ListBuilder starts from an empty list and
 * appends items, then fixes Len and the count in finish().
 */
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
    // The count goes at 26 even when it is zero; the items that follow are the caller's to write.
    wire::putI32(m, kListCount, static_cast<int32_t>(count));
    return m;
}

ListBuilder::ListBuilder(int32_t request, qsizetype itemSize)
    : m_(list(request, 0, itemSize)), itemSize_(itemSize) {
    // Cuts the minimum-size message back to the count field, so the first add() lands at offset
    // 30.
    m_.resize(kListItems);
}

char* ListBuilder::add() {
    const qsizetype end = m_.size() + itemSize_;
    if (end > m_.capacity()) {
        // Capacity at least doubles, so a long list is not reallocated on every item. This is also
        // why a pointer from add() is lost at the next add().
        m_.reserve(std::max(end, 2 * m_.capacity()));
    }
    m_.resize(end, '\0');
    ++count_;
    return m_.data() + end - itemSize_;
}

QByteArray ListBuilder::finish() {
    const qsizetype len = packet::listLength(count_, itemSize_);
    // Pads a short list back up to the minimum. For example, zero items of 251 bytes gives 277
    // bytes, and one item gives 30 + 251 = 281.
    m_.resize(len, '\0');
    wire::putI32(m_, packet::kOffLen, static_cast<int32_t>(len));
    wire::putI32(m_, kListCount, static_cast<int32_t>(count_));
    return std::move(m_);
}

QByteArray blob(int32_t request, const QByteArray& data) {
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, data.size() + 27));
    std::memcpy(m.data() + packet::kOffBody, data.constData(), data.size());
    return m;
}

QByteArray counted(int32_t request, const QByteArray& data, bool nul) {
    // The NUL is counted in Len only; the stored count stays data.size(). Any NUL comes from the
    // zeroed message, so nothing writes it.
    const qsizetype len = data.size() + 30 + (nul ? 1 : 0);
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, len));
    wire::putI32(m, kListCount, static_cast<int32_t>(data.size()));
    std::memcpy(m.data() + kListItems, data.constData(), data.size());
    return m;
}

}  // namespace replies
