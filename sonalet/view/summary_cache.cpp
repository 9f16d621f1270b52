/*
 * Keeps a two-level min/max summary of the document's samples. Blocks of up to kBlock samples hold
 * their extremes, and chunks of up to kChunkBlocks blocks hold their combined extremes and length.
 * reset scans everything, while apply patches only the blocks an edit touches through
 * replaceRange. restart recomputes chunk start positions for chunkAt's binary search, and columns
 * answers each column from whole chunks and blocks where they fit.
 */
#include "summary_cache.h"

#include <algorithm>

namespace sonalet::view {

// 16-bit samples are read as little-endian signed pairs and any other width as unsigned bytes; lo
// and hi start at opposite extremes, so the first sample sets both.
MinMax scanSamples(const char* data, int64_t first, int64_t count, int bits) {
    MinMax mm;
    if (count <= 0) {
        return mm;
    }
    int lo = INT16_MAX;
    int hi = INT16_MIN;
    if (bits == 16) {
        const char* p = data + 2 * first;
        for (int64_t i = 0; i < count; ++i, p += 2) {
            const int v = static_cast<int16_t>(static_cast<uint8_t>(p[0]) |
                                               (static_cast<uint8_t>(p[1]) << 8));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    } else {
        const auto* p = reinterpret_cast<const uint8_t*>(data) + first;
        for (int64_t i = 0; i < count; ++i) {
            lo = std::min<int>(lo, p[i]);
            hi = std::max<int>(hi, p[i]);
        }
    }
    mm.min = static_cast<int16_t>(lo);
    mm.max = static_cast<int16_t>(hi);
    return mm;
}

int64_t SummaryCache::blockCount() const {
    int64_t n = 0;
    for (const Chunk& c : chunks_) {
        n += static_cast<int64_t>(c.blocks.size());
    }
    return n;
}

void SummaryCache::appendBlocks(std::vector<Block>& out, const SoundDocument& doc, int64_t from,
                                int64_t to) {
    const char* data = doc.data().constData();
    // A run of 2.5 blocks' worth of samples gives two full blocks and a half one; only the last
    // block of a run can be short.
    for (int64_t s = from; s < to; s += kBlock) {
        const int64_t n = std::min(kBlock, to - s);
        out.push_back({n, scanSamples(data, s, n, bits_)});
        samplesRead_ += n;
    }
}

void SummaryCache::sumChunk(Chunk& c) const {
    c.length = 0;
    c.mm = MinMax{};
    for (const Block& b : c.blocks) {
        c.length += b.length;
        c.mm.add(b.mm);
    }
}

void SummaryCache::rechunk(std::vector<Block>& blocks, std::vector<Chunk>& out) const {
    for (size_t i = 0; i < blocks.size(); i += kChunkBlocks) {
        Chunk c;
        const size_t end = std::min(blocks.size(), i + static_cast<size_t>(kChunkBlocks));
        c.blocks.assign(blocks.begin() + static_cast<std::ptrdiff_t>(i),
                        blocks.begin() + static_cast<std::ptrdiff_t>(end));
        sumChunk(c);
        out.push_back(std::move(c));
    }
}

// chunkStart_ becomes a sorted prefix sum of chunk lengths and total_ their sum.
void SummaryCache::restart() {
    chunkStart_.resize(chunks_.size());
    int64_t s = 0;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        chunkStart_[i] = s;
        s += chunks_[i].length;
    }
    total_ = s;
}

size_t SummaryCache::chunkAt(int64_t s) const {
    const auto it = std::upper_bound(chunkStart_.begin(), chunkStart_.end(), s);
    // Starts 0, 100, 200 and s = 150 give chunk 1; s before 0 gives 0, and s past the end gives
    // the last chunk.
    return it == chunkStart_.begin() ? 0 : static_cast<size_t>(it - chunkStart_.begin()) - 1;
}

void SummaryCache::reset(const SoundDocument& doc) {
    samplesRead_ = 0;
    bits_ = doc.bits();
    chunks_.clear();
    std::vector<Block> blocks;
    if (doc.hasSound()) {
        appendBlocks(blocks, doc, 0, doc.sampleCount());
    }
    rechunk(blocks, chunks_);
    restart();
}

void SummaryCache::apply(const SampleChange& change, const SoundDocument& doc) {
    // Byte offsets and counts become sample frames; a block align of zero is taken as 1.
    const int align = std::max(doc.blockAlign(), 1);
    const int64_t off = change.offset / align;
    const int64_t cnt = change.count / align;
    samplesRead_ = 0;
    // With no chunks yet or a new sample width, the summary cannot be patched and is built again.
    if (chunks_.empty() || doc.bits() != bits_) {
        reset(doc);
        return;
    }
    // Each case passes the old range and its new end: an insert covers nothing old and ends cnt
    // later, a removal drops cnt samples, and an overwrite keeps the length.
    switch (change.kind) {
        case SampleChange::Inserted:
            replaceRange(doc, off, off, off + cnt);
            break;
        case SampleChange::Removed:
            replaceRange(doc, off, off + cnt, off);
            break;
        case SampleChange::Overwritten:
            replaceRange(doc, off, off + cnt, off + cnt);
            break;
        case SampleChange::Replaced:
        case SampleChange::Reset:
            reset(doc);
            return;
    }
    if (total_ != doc.sampleCount()) {
        reset(doc);  // never out of step, whatever the change said
    }
}

void SummaryCache::replaceRange(const SoundDocument& doc, int64_t from, int64_t oldEnd,
                                int64_t newEnd) {
    // A change past the end becomes an append at total_.
    from = std::clamp<int64_t>(from, 0, total_);
    oldEnd = std::clamp<int64_t>(oldEnd, from, total_);
    const size_t ca = chunkAt(from);
    // For an insert oldEnd equals from, so cb is the chunk holding from.
    const size_t cb = chunkAt(std::max(oldEnd - 1, from));
    // The blocks of the chunks concerned, with where the first one starts.
    std::vector<Block> blocks;
    for (size_t c = ca; c <= cb; ++c) {
        blocks.insert(blocks.end(), chunks_[c].blocks.begin(), chunks_[c].blocks.end());
    }
    const int64_t base = chunkStart_[ca];
    // i0: the block holding `from` (the last block when appending); i1: the
    // block holding the last old sample concerned.
    size_t i0 = 0;
    int64_t rs = base;
    // When from is at or past the end, i0 stops at the last block, so an append extends that
    // block's span.
    while (i0 + 1 < blocks.size() && rs + blocks[i0].length <= from) {
        rs += blocks[i0].length;
        ++i0;
    }
    size_t i1 = i0;
    int64_t re = rs + (blocks.empty() ? 0 : blocks[i0].length);
    while (i1 + 1 < blocks.size() && re < oldEnd) {
        ++i1;
        re += blocks[i1].length;
    }
    std::vector<Block> rebuilt(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(i0));
    // The old span rs..re shifts by newEnd - oldEnd: removing 30 samples inside a block spanning
    // 0..100 rescans 0..70 of the new document.
    appendBlocks(rebuilt, doc, rs, re + (newEnd - oldEnd));
    if (!blocks.empty()) {
        rebuilt.insert(rebuilt.end(), blocks.begin() + static_cast<std::ptrdiff_t>(i1) + 1,
                       blocks.end());
    }
    std::vector<Chunk> fresh;
    // Only the affected chunks are regrouped, so chunks next to an edit may hold fewer than
    // kChunkBlocks blocks.
    rechunk(rebuilt, fresh);
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(ca),
                  chunks_.begin() + static_cast<std::ptrdiff_t>(cb) + 1);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(ca),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    restart();
}

void SummaryCache::columns(const SoundDocument& doc, int64_t first, int64_t n, int columns,
                           MinMax* out) const {
    const char* data = doc.data().constData();
    const int64_t total = std::min<int64_t>(total_, doc.sampleCount());
    // Short runs are read directly: the summary would not save anything.
    if (n <= 2 * kBlock || chunks_.empty()) {
        for (int c = 0; c < columns; ++c) {
            const int64_t a = std::clamp<int64_t>(first + c * n, 0, total);
            const int64_t b = std::clamp<int64_t>(a + n, 0, total);
            out[c] = scanSamples(data, a, b - a, bits_);
        }
        return;
    }
    // Walk chunks and blocks alongside the columns: whole chunks and blocks
    // inside a column count by their summary, the rest sample by sample.
    first = std::clamp<int64_t>(first, 0, total);
    size_t ci = chunkAt(first);
    size_t bi = 0;
    int64_t bs = chunkStart_.empty() ? 0 : chunkStart_[ci];
    while (ci < chunks_.size() && bi < chunks_[ci].blocks.size() &&
           bs + chunks_[ci].blocks[bi].length <= first) {
        bs += chunks_[ci].blocks[bi].length;
        ++bi;
    }
    for (int c = 0; c < columns; ++c) {
        const int64_t a = std::min(first + c * n, total);
        const int64_t b = std::min(a + n, total);
        MinMax mm;
        int64_t pos = a;
        while (pos < b && ci < chunks_.size()) {
            const Chunk& ch = chunks_[ci];
            const int64_t chunkEnd = chunkStart_[ci] + ch.length;
            // A whole chunk counts by its summary only when the walk stands at its first block and
            // start, and the chunk ends inside the column.
            if (bi == 0 && pos == chunkStart_[ci] && chunkEnd <= b) {
                mm.add(ch.mm);
                pos = bs = chunkEnd;
                ++ci;
                continue;
            }
            const Block& block = ch.blocks[bi];
            const int64_t be = bs + block.length;
            const int64_t upTo = std::min(be, b);
            if (pos == bs && be <= b) {
                mm.add(block.mm);
            } else {
                // A block cut by a column edge, or entered partway, is scanned sample by sample.
                mm.add(scanSamples(data, pos, upTo - pos, bits_));
            }
            pos = upTo;
            // ci, bi and bs carry over to the next column, so the walk resumes there rather than
            // searching again.
            if (pos == be) {
                bs = be;
                if (++bi == ch.blocks.size()) {
                    bi = 0;
                    ++ci;
                }
            }
        }
        out[c] = mm;
    }
}

}  // namespace sonalet::view
