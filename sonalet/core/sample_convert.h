#pragma once
// Conversion of a whole mono sound between 8-bit and 16-bit samples.

#include <QByteArray>
#include <cstdint>

namespace sonalet {

// 8-bit unsigned u (128 is silence) -> (u - 128) * 256.
inline int16_t to16Bit(uint8_t u) {
    return static_cast<int16_t>((static_cast<int>(u) - 128) * 256);
}
// 16-bit signed s -> s / 256 (truncated toward zero) + 128.
inline uint8_t to8Bit(int16_t s) {
    return static_cast<uint8_t>(static_cast<int>(s) / 256 + 128);
}

QByteArray convert8To16(const QByteArray& samples);
// A trailing odd byte is dropped.
QByteArray convert16To8(const QByteArray& samples);

}  // namespace sonalet
