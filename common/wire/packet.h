#pragma once
// TPacket: the 26-byte header of every console-service message, and the
// message shapes built on it.

#include <QByteArray>
#include <array>
#include <cstdint>

#include "wire/byte_io.h"
#include "wire/codes.h"

namespace packet {

constexpr int kHeaderSize = 26;
constexpr int kFixedSize = 277;  // header + one TUserRec-sized body area
constexpr qsizetype kMaxMessage = 64 * 1024 * 1024;

constexpr int kOffLen = 0;
constexpr int kOffKind = 4;
constexpr int kOffCode = 5;
constexpr int kOffRights = 9;
constexpr int kOffBody = 26;

constexpr uint8_t kKindRequest = 1;  // request or success reply
constexpr uint8_t kKindError = 0;    // error reply or notice

using Rights = std::array<uint8_t, kRightCount + 1>;  // index 1..17; 0 unused

inline int32_t len(const QByteArray& m) {
    return wire::getI32(m, kOffLen);
}
inline uint8_t kind(const QByteArray& m) {
    return wire::getU8(m, kOffKind);
}
inline int32_t code(const QByteArray& m) {
    return wire::getI32(m, kOffCode);
}

// A zeroed message of `size` bytes (at least the fixed size) with its header set.
inline QByteArray make(int32_t code, uint8_t kind = kKindRequest, qsizetype size = kFixedSize) {
    if (size < kFixedSize) {
        size = kFixedSize;
    }
    QByteArray m(size, '\0');
    wire::putI32(m, kOffLen, static_cast<int32_t>(size));
    wire::putU8(m, kOffKind, kind);
    wire::putI32(m, kOffCode, code);
    return m;
}

// Error reply or notice: 277 bytes, Kind 0, the code, all else zero.
inline QByteArray makeError(int32_t code) {
    return make(code, kKindError);
}

inline void setRights(QByteArray& m, const Rights& r) {
    for (int i = 1; i <= kRightCount; ++i) {
        wire::putU8(m, kOffRights + i - 1, r[i] ? 1 : 0);
    }
}

inline Rights rights(const QByteArray& m) {
    Rights r{};
    for (int i = 1; i <= kRightCount; ++i) {
        r[i] = wire::getU8(m, kOffRights + i - 1) ? 1 : 0;
    }
    return r;
}

// Length of a list reply of n items of `itemSize` bytes: max(277, 30 + n * size).
inline qsizetype listLength(qsizetype n, qsizetype itemSize) {
    return std::max<qsizetype>(kFixedSize, 30 + n * itemSize);
}

}  // namespace packet
