/*
 * Converts between TWaveHeader and its 46 bytes, field by field at fixed little-endian offsets
 * through wire::readLE and writeLE. The 18-byte format record at offset 20 is decoded by
 * WaveFormatEx::fromBytes and encoded inline by toBytes. forData builds the header the editor
 * writes, and setDataSize keeps RiffSize tied to DataSize.
 */
#include "wave/wave_header.h"

#include <cstring>

#include "wire/byte_io.h"

namespace {

// Tags are four bytes with no terminator: compare them by their four bytes, never as C strings.
void readTag(const char* p, char (&tag)[4]) {
    std::memcpy(tag, p, 4);
}

void setTag(char (&tag)[4], const char* text) {
    std::memcpy(tag, text, 4);
}

}  // namespace

bool WaveFormatEx::describesSameData(const WaveFormatEx& o) const {
    return wFormatTag == o.wFormatTag && nChannels == o.nChannels &&
           nSamplesPerSec == o.nSamplesPerSec && nAvgBytesPerSec == o.nAvgBytesPerSec &&
           nBlockAlign == o.nBlockAlign && wBitsPerSample == o.wBitsPerSample;
}

// nBlockAlign must equal the bytes per sample: 1 for 8 bits, 2 for 16; the byte rate is not
// checked.
bool WaveFormatEx::isSupportedPcmMono() const {
    return wFormatTag == wave::kFormatPcm && nChannels == 1 && nSamplesPerSec > 0 &&
           (wBitsPerSample == 8 || wBitsPerSample == 16) && nBlockAlign == wBitsPerSample / 8;
}

WaveFormatEx WaveFormatEx::pcmMono(uint32_t rate, uint16_t bits) {
    WaveFormatEx f;
    f.wFormatTag = wave::kFormatPcm;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Integer division: 24 bits gives 3, which isSupportedPcmMono still rejects by its bit count.
    // 44100 Hz at 16 bits gives 2, and so a byte rate of 88200.
    f.nBlockAlign = static_cast<uint16_t>(bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

// `p` must hold 18 readable bytes.
WaveFormatEx WaveFormatEx::fromBytes(const char* p) {
    using wire::readLE;
    WaveFormatEx f;
    f.wFormatTag = readLE<uint16_t>(p + 0);
    f.nChannels = readLE<uint16_t>(p + 2);
    f.nSamplesPerSec = readLE<uint32_t>(p + 4);
    f.nAvgBytesPerSec = readLE<uint32_t>(p + 8);
    f.nBlockAlign = readLE<uint16_t>(p + 12);
    f.wBitsPerSample = readLE<uint16_t>(p + 14);
    f.cbSize = readLE<uint16_t>(p + 16);
    return f;
}

// Reads up to offset 45, so `p` must hold all 46 bytes; CheckWaveFormat pads its 38-byte read with
// zeros for this reason.
TWaveHeader TWaveHeader::fromBytes(const char* p) {
    using wire::readLE;
    TWaveHeader h;
    readTag(p + 0, h.RiffId);
    h.RiffSize = readLE<uint32_t>(p + 4);
    readTag(p + 8, h.WaveId);
    readTag(p + 12, h.FmtId);
    h.FmtSize = readLE<uint32_t>(p + 16);
    h.Format = WaveFormatEx::fromBytes(p + wave::kFormatOffset);
    readTag(p + 38, h.DataId);
    h.DataSize = readLE<uint32_t>(p + 42);
    return h;
}

void TWaveHeader::toBytes(char* p) const {
    using wire::writeLE;
    std::memcpy(p + 0, RiffId, 4);
    writeLE<uint32_t>(p + 4, RiffSize);
    std::memcpy(p + 8, WaveId, 4);
    std::memcpy(p + 12, FmtId, 4);
    writeLE<uint32_t>(p + 16, FmtSize);
    // The record's fields go at 20 plus the same offsets WaveFormatEx::fromBytes reads them from.
    writeLE<uint16_t>(p + 20, Format.wFormatTag);
    writeLE<uint16_t>(p + 22, Format.nChannels);
    writeLE<uint32_t>(p + 24, Format.nSamplesPerSec);
    writeLE<uint32_t>(p + 28, Format.nAvgBytesPerSec);
    writeLE<uint16_t>(p + 32, Format.nBlockAlign);
    writeLE<uint16_t>(p + 34, Format.wBitsPerSample);
    writeLE<uint16_t>(p + 36, Format.cbSize);
    std::memcpy(p + 38, DataId, 4);
    writeLE<uint32_t>(p + 42, DataSize);
}

QByteArray TWaveHeader::toBytes() const {
    QByteArray b(wave::kHeaderSize, '\0');
    toBytes(b.data());
    return b;
}

TWaveHeader TWaveHeader::forData(const WaveFormatEx& format, uint32_t dataSize) {
    TWaveHeader h;
    setTag(h.RiffId, "RIFF");
    setTag(h.WaveId, "WAVE");
    setTag(h.FmtId, "fmt ");
    h.FmtSize = wave::kFormatSize;
    h.Format = format;
    setTag(h.DataId, "data");
    h.setDataSize(dataSize);
    return h;
}

void TWaveHeader::setDataSize(uint32_t size) {
    DataSize = size;
    // 38 is the header's 46 bytes less the 8 of RiffId and RiffSize: 1000 data bytes give 1038.
    // The uint32_t sum wraps for sizes above 0xFFFFFFD9.
    RiffSize = size + wave::kRiffOverhead;
}

bool TWaveHeader::isZero() const {
    // True only when every field is zero, tags included, as in a default-constructed header.
    return *this == TWaveHeader{};
}
