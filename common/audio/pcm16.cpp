/*
 * Converts between 16-bit little-endian PCM bytes and samples: read decodes into a caller's
 * vector, samples wraps it for a QByteArray, and write encodes into a caller's buffer.
 */
#include "audio/pcm16.h"

#include "wire/byte_io.h"

namespace pcm16 {

void read(const char* bytes, qsizetype size, std::vector<int16_t>& out) {
    // Integer halving drops an odd last byte: 5 bytes give 2 samples.
    out.resize(static_cast<size_t>(size / 2));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = wire::readLE<int16_t>(bytes + 2 * i);
    }
}

std::vector<int16_t> samples(const QByteArray& bytes) {
    std::vector<int16_t> out;
    read(bytes.constData(), bytes.size(), out);
    return out;
}

void write(std::span<const int16_t> samples, char* out) {
    for (size_t i = 0; i < samples.size(); ++i) {
        wire::writeLE<int16_t>(out + 2 * i, samples[i]);
    }
}

}  // namespace pcm16
