/*
 * Converts a whole mono sound between 8-bit unsigned and 16-bit signed little-endian samples, one
 * sample at a time through to16Bit and to8Bit, into a buffer from newSampleBuffer sized for the
 * result.
 */
#include "sample_convert.h"

#include "sample_buffer.h"
#include "wire/byte_io.h"

namespace sonalet {

QByteArray convert8To16(const QByteArray& samples) {
    QByteArray out = newSampleBuffer(samples.size() * 2);
    const auto* in = reinterpret_cast<const uint8_t*>(samples.constData());
    char* dst = out.data();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        wire::writeLE<int16_t>(dst + 2 * i, to16Bit(in[i]));
    }
    return out;
}

QByteArray convert16To8(const QByteArray& samples) {
    // Only whole 16-bit samples are read: 5 input bytes give 2 samples.
    const qsizetype n = samples.size() / 2;
    QByteArray out = newSampleBuffer(n);
    const char* in = samples.constData();
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        dst[i] = to8Bit(wire::readLE<int16_t>(in + 2 * i));
    }
    return out;
}

}  // namespace sonalet
