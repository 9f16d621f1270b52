#pragma once
// TWaveHeader: the 46-byte header at the start of every WAV file the system
// writes (prompts, voice mail), and the 18-byte wave format record inside it.
// Fields are read and written at fixed little-endian offsets, so the layout
// does not depend on struct packing.

#include <QByteArray>
#include <cstdint>

namespace wave {

constexpr int kHeaderSize = 46;
constexpr int kFormatOffset = 20;  // the wave format record starts here
constexpr int kFormatSize = 18;
constexpr int kDataOffset = 46;         // samples follow the header
constexpr uint32_t kRiffOverhead = 38;  // RiffSize = DataSize + 38
constexpr uint16_t kFormatPcm = 1;

// The prompt format the channels play.
constexpr uint32_t kPromptRate = 11025;
constexpr uint16_t kPromptBits = 8;

}  // namespace wave

// The wave format record (bytes 20..37 of the header).
struct WaveFormatEx {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;

    // The same sample data description: every field but cbSize, which only
    // counts extra bytes after the record.
    bool describesSameData(const WaveFormatEx& o) const;

    // Mono PCM with 8 or 16 bits, a block alignment that matches them and a sample
    // rate: a rate of 0 is a damaged header (no time, no playback can be had from it).
    // The byte rate is not looked at: nothing reads it, and a file whose byte rate
    // alone is wrong plays as it should.
    bool isSupportedPcmMono() const;

    // Mono PCM with `bits` and `rate`, block alignment and byte rate derived.
    static WaveFormatEx pcmMono(uint32_t rate, uint16_t bits);

    // Decodes the 18 bytes at `p`.
    static WaveFormatEx fromBytes(const char* p);

    bool operator==(const WaveFormatEx&) const = default;
};

struct TWaveHeader {
    char RiffId[4] = {0, 0, 0, 0};
    uint32_t RiffSize = 0;
    char WaveId[4] = {0, 0, 0, 0};
    char FmtId[4] = {0, 0, 0, 0};
    uint32_t FmtSize = 0;
    WaveFormatEx Format;
    char DataId[4] = {0, 0, 0, 0};
    uint32_t DataSize = 0;

    // Decodes the first 46 bytes at `p`.
    static TWaveHeader fromBytes(const char* p);
    // Encodes the 46 bytes into `p`.
    void toBytes(char* p) const;
    QByteArray toBytes() const;

    // A header as the editor writes it: the four tags, FmtSize 18, the given
    // format and DataSize, RiffSize = DataSize + 38.
    static TWaveHeader forData(const WaveFormatEx& format, uint32_t dataSize);

    // Sets DataSize and RiffSize together.
    void setDataSize(uint32_t size);

    bool isZero() const;

    bool operator==(const TWaveHeader&) const = default;
};
