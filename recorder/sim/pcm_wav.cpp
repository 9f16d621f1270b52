/*
 * Builds the WAV file for what a channel played, and pulls 16-bit mono samples out of a WAV file
 * given as a recording source. The reader walks RIFF chunks, remembers the format chunk, and
 * checks it when the data chunk arrives. 8-bit data is widened to 16 bits, and the output is held
 * to kMaxRecordSource bytes.
 */
#include "sim/pcm_wav.h"

#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace sim {

QByteArray playedWav(const QByteArray& samples8) {
    const TWaveHeader h = TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8),
                                               static_cast<uint32_t>(samples8.size()));
    return h.toBytes() + samples8;
}

bool recordSamplesFromWav(const QByteArray& file, QByteArray& samples16, QString& error) {
    // Anything shorter than the 12-byte RIFF/WAVE preamble, or with other magic, is refused before
    // any chunk is read.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") {
        error = QStringLiteral("not a WAV file");
        return false;
    }
    // Walk the chunks: the format chunk, then the data chunk; others are skipped.
    WaveFormatEx format;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (wire::fits(file, pos, 8)) {
        const QByteArray id = file.mid(pos, 4);
        const uint32_t size = wire::get<uint32_t>(file, pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            // Only the first 16 bytes of the format chunk are read; any extension bytes are
            // skipped with the chunk.
            if (size < 16 || !wire::fits(file, body, 16)) {
                error = QStringLiteral("the format chunk is cut short");
                return false;
            }
            format.wFormatTag = wire::get<uint16_t>(file, body);
            format.nChannels = wire::get<uint16_t>(file, body + 2);
            format.nSamplesPerSec = wire::get<uint32_t>(file, body + 4);
            format.wBitsPerSample = wire::get<uint16_t>(file, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || format.wFormatTag != 1 || format.nChannels != 1 ||
                format.nSamplesPerSec != 11025 ||
                (format.wBitsPerSample != 8 && format.wBitsPerSample != 16)) {
                error = QStringLiteral("the sound must be PCM, mono, 11025 Hz, 8 or 16 bits");
                return false;
            }
            // A data chunk declaring more than the file holds is clamped to the bytes actually
            // present.
            const qsizetype have = std::min<qsizetype>(size, file.size() - body);
            const QByteArray data = file.mid(body, have);
            // Widening doubles the size, so 8-bit data is measured at twice its length against the
            // limit.
            const qsizetype outSize = format.wBitsPerSample == 8 ? data.size() * 2 : data.size();
            if (outSize > kMaxRecordSource) {
                error = QStringLiteral("the sound is longer than about four minutes");
                return false;
            }
            if (format.wBitsPerSample == 16) {
                // An odd trailing byte cannot form a 16-bit sample and is dropped.
                samples16 = data.left(data.size() & ~qsizetype(1));
                return true;
            }
            samples16.clear();
            samples16.reserve(outSize);
            for (char c : data) {
                // Unsigned 8-bit centres on 128. Shifting by 128 and scaling by 256 gives, for
                // example, 0x80 to 0, 0xFF to 32512 and 0x00 to -32768, each stored low byte
                // first.
                const int16_t s = static_cast<int16_t>((static_cast<uint8_t>(c) - 128) * 256);
                samples16.append(static_cast<char>(s & 0xFF));
                samples16.append(static_cast<char>((s >> 8) & 0xFF));
            }
            return true;
        }
        // RIFF chunks are padded to an even length, so an odd size skips one extra byte.
        pos = body + size + (size & 1);
        // A declared size larger than the whole file ends the walk.
        if (size > static_cast<uint32_t>(file.size())) {
            break;
        }
    }
    error = QStringLiteral("the WAV file has no sound data");
    return false;
}

}  // namespace sim
