#pragma once
// The minimum and maximum of runs of a sound's samples, kept in step with every
// edit, so that the envelope of any stretch of a long sound is found without
// reading all of its samples.
//
// The sound is cut into blocks of about kBlock samples, each with its min/max,
// grouped in chunks of about kChunkBlocks blocks. Blocks follow the sound
// rather than fixed positions: an edit rebuilds only the blocks it touches
// (plus the block on either side), so its cost follows the edit's length, not
// the sound's. Values are as stored: 0..255 for 8-bit sound, signed for 16-bit.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "sound_document.h"

namespace sonalet::view {

struct MinMax {
    int16_t min = INT16_MAX;
    int16_t max = INT16_MIN;

    bool empty() const { return min > max; }
    void add(int v) {
        if (v < min) {
            min = static_cast<int16_t>(v);
        }
        if (v > max) {
            max = static_cast<int16_t>(v);
        }
    }
    void add(const MinMax& o) {
        if (!o.empty()) {
            add(o.min);
            add(o.max);
        }
    }
};

// The value of sample `i`: unsigned for 8-bit, signed for 16-bit.
inline int sampleValue(const char* data, int64_t i, int bits) {
    if (bits == 16) {
        return static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) |
                                    (static_cast<uint8_t>(data[2 * i + 1]) << 8));
    }
    return static_cast<uint8_t>(data[i]);
}

// Min/max of `count` samples from `first`, read one by one.
MinMax scanSamples(const char* data, int64_t first, int64_t count, int bits);

class SummaryCache {
public:
    static constexpr int64_t kBlock = 256;
    static constexpr int64_t kChunkBlocks = 1024;

    // Summarises the whole sound.
    void reset(const SoundDocument& doc);
    // Follows one change of the document's samples (the document as it is
    // after the change).
    void apply(const SampleChange& change, const SoundDocument& doc);

    int64_t sampleCount() const { return total_; }
    int64_t blockCount() const;
    // Samples the last reset or apply read from the sound (for the benchmarks).
    int64_t samplesRead() const { return samplesRead_; }

    // Min/max of each of `columns` runs of `n` samples from `first`; a run
    // that reaches past the sound holds only the samples there are.
    void columns(const SoundDocument& doc, int64_t first, int64_t n, int columns,
                 MinMax* out) const;

private:
    struct Block {
        int64_t length;
        MinMax mm;
    };
    struct Chunk {
        int64_t length = 0;
        MinMax mm;
        std::vector<Block> blocks;
    };

    // Replaces the old samples [from, oldEnd) by the new samples [from, newEnd),
    // widened to whole blocks.
    void replaceRange(const SoundDocument& doc, int64_t from, int64_t oldEnd, int64_t newEnd);
    void appendBlocks(std::vector<Block>& out, const SoundDocument& doc, int64_t from, int64_t to);
    void rechunk(std::vector<Block>& blocks, std::vector<Chunk>& out) const;
    void sumChunk(Chunk& c) const;
    void restart();
    // The chunk holding sample `s` (the last one for s == total).
    size_t chunkAt(int64_t s) const;

    int bits_ = 8;
    int64_t total_ = 0;
    int64_t samplesRead_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<int64_t> chunkStart_;
};

}  // namespace sonalet::view
