#pragma once
// For tests of the voice-mail player: a voice-like test signal, and what the player should
// play of a whole message, made with the shared gain control over the player's chunks.

#include <QByteArray>
#include <cmath>
#include <vector>

#include "audio/gain_control.h"
#include "audio/pcm16.h"
#include "voice_mail_player.h"

namespace playtest {

// A tone whose loudness rises and falls, so that the gain control has work to do.
inline std::vector<int16_t> voice(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double loud = 300 + 9000 * (0.5 + 0.5 * std::sin(i / 4000.0));
        v[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(loud * std::sin(i * 0.21)));
    }
    return v;
}

inline QByteArray bytesOf(const std::vector<int16_t>& samples) {
    QByteArray b(static_cast<qsizetype>(samples.size()) * 2, '\0');
    pcm16::write(samples, b.data());
    return b;
}

// The first chunk, the look-ahead (or what is left of the message), then chunks, the last
// one with the samples the look-ahead still holds; each through the gain control limited
// to `db`.
inline std::vector<int16_t> expectedPlay(const std::vector<int16_t>& m, double db) {
    constexpr size_t kChunk = VoiceMailPlayer::kChunkBytes / 2;
    constexpr size_t kAhead = GainControl::kWindow;
    GainControl g(GainControl::maxGainForDb(db));
    size_t pos = std::min(kChunk, m.size());
    bool last = kChunk >= m.size();
    std::vector<int16_t> out(m.begin(), m.begin() + static_cast<long>(pos));
    std::vector<int16_t> ahead;
    if (!last) {
        const size_t n = std::min(kAhead, m.size() - pos);
        last = kAhead >= m.size() - pos;
        const auto from = m.begin() + static_cast<long>(pos);
        if (n == kAhead) {
            ahead.assign(from, from + static_cast<long>(n));
        } else {
            out.insert(out.end(), from, from + static_cast<long>(n));
        }
        pos += n;
    }
    g.start(!ahead.empty(), ahead);
    int r = g.NormalizeBlock(out, true);
    if (last) {
        g.finishMessage(out, r);
    }
    while (!last) {
        const size_t n = std::min(kChunk, m.size() - pos);
        last = kChunk >= m.size() - pos;
        const auto from = m.begin() + static_cast<long>(pos);
        std::vector<int16_t> block(from, from + static_cast<long>(n));
        pos += n;
        r = g.NormalizeBlock(block, false);
        if (last) {
            g.finishMessage(block, r);
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

}  // namespace playtest
