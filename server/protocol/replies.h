#pragma once
// Builders of the reply shapes. Every builder returns a zeroed message with its
// header (Len, Kind 1, Code) set, so bytes no field covers stay zero.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace replies {

inline constexpr qsizetype kListCount = 26;  // int32 N
inline constexpr qsizetype kListItems = 30;  // first item

// Fixed success reply (277 bytes) to `request`.
QByteArray fixed(int32_t request);

// List reply of `count` items of `itemSize` bytes: Len = max(277, 30 + N * S),
// N at 26; item i goes at itemOffset(i, itemSize).
QByteArray list(int32_t request, qsizetype count, qsizetype itemSize);
inline qsizetype itemOffset(qsizetype index, qsizetype itemSize) {
    return kListItems + index * itemSize;
}

// The list reply of `request` with one item per record, each written by
// `write(buffer, offset, record)`.
template <typename Rec, typename Write>
QByteArray listOf(int32_t request, const std::vector<Rec>& items, qsizetype itemSize, Write write) {
    QByteArray m = list(request, static_cast<qsizetype>(items.size()), itemSize);
    for (size_t i = 0; i < items.size(); ++i) {
        write(m, itemOffset(static_cast<qsizetype>(i), itemSize), items[i]);
    }
    return m;
}

// A list reply built while its items are read, when their number is not known
// first: each item is written straight into the message, which grows as needed.
//
//     replies::ListBuilder out(rqSendEventLog, eventrec::kSize);
//     const bool ok = store.eachEvent([&](const TEventView& e) { writeEventRec(out.add(), e); });
//     return ok ? out.finish() : packet::makeError(errQuery);
class ListBuilder {
public:
    ListBuilder(int32_t request, qsizetype itemSize);

    // A zeroed item at the end of the list, itemSize bytes, valid until the next add().
    char* add();
    // The reply as list(request, count, itemSize) with the items added.
    QByteArray finish();

private:
    QByteArray m_;
    qsizetype itemSize_;
    qsizetype count_ = 0;
};

// Blob reply: the blob's L bytes at 26, Len = max(277, L + 27); an empty blob gives
// 277 bytes with int32 0 at 26.
QByteArray blob(int32_t request, const QByteArray& data);

// Counted reply: int32 L at 26, the L bytes from 30, Len = max(277, L + 30); with
// `nul` a NUL follows the bytes and Len = max(277, L + 31).
QByteArray counted(int32_t request, const QByteArray& data, bool nul = false);

}  // namespace replies
