#pragma once
// 16-bit little-endian PCM samples to and from their bytes.

#include <QByteArray>
#include <cstdint>
#include <span>
#include <vector>

namespace pcm16 {

// The samples of `size` bytes at `bytes` into `out` (an odd last byte is left out); `out`
// keeps its capacity, so a reused vector does not allocate again.
void read(const char* bytes, qsizetype size, std::vector<int16_t>& out);
std::vector<int16_t> samples(const QByteArray& bytes);
// Writes the samples' 2 x size bytes at `out`.
void write(std::span<const int16_t> samples, char* out);

}  // namespace pcm16
