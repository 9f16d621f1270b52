/*
 * Finds a WAVE file's format and sample bytes. After checking the 12-byte RIFF and WAVE tags, it
 * steps from chunk header to chunk header, each an 8-byte id and size, until a data chunk comes
 * after a fmt chunk. Any fault gives no layout, with its reason put in error when a pointer is
 * given.
 */
#include "channel/wave_layout.h"

#include "wire/byte_io.h"

std::optional<WaveLayout> readWaveLayout(QIODevice& file, QString* error) {
    auto fail = [&](const char* why) -> std::optional<WaveLayout> {
        if (error) {
            *error = QString::fromLatin1(why);
        }
        return std::nullopt;
    };
    if (!file.seek(0)) {
        return fail("cannot seek");
    }
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || riff.left(4) != "RIFF" || riff.mid(8, 4) != "WAVE") {
        return fail("not a RIFF WAVE file");
    }
    const qint64 fileSize = file.size();
    qint64 pos = 12;
    bool haveFormat = false;
    WaveLayout layout;
    while (pos + 8 <= fileSize) {
        if (!file.seek(pos)) {
            return fail("cannot seek");
        }
        const QByteArray header = file.read(8);
        if (header.size() < 8) {
            break;
        }
        // Read as unsigned, a size above 2^31 stays a large positive count, so pos never moves
        // backwards.
        const qint64 size = static_cast<uint32_t>(wire::getI32(header, 4));
        const QByteArray id = header.left(4);
        if (id == "fmt ") {
            // A plain PCM format chunk is 16 bytes: the extra-size field is then absent.
            const QByteArray fmt = file.read(qMin<qint64>(size, 18));
            if (fmt.size() < 16) {
                return fail("bad format chunk");
            }
            WaveFormatEx& f = layout.format;
            f.wFormatTag = wire::get<uint16_t>(fmt, 0);
            f.nChannels = wire::get<uint16_t>(fmt, 2);
            f.nSamplesPerSec = wire::get<uint32_t>(fmt, 4);
            f.nAvgBytesPerSec = wire::get<uint32_t>(fmt, 8);
            f.nBlockAlign = wire::get<uint16_t>(fmt, 12);
            f.wBitsPerSample = wire::get<uint16_t>(fmt, 14);
            f.cbSize = wire::get<uint16_t>(fmt, 16);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return fail("data before format");
            }
            layout.dataOffset = pos + 8;
            // A size that claims more than the file holds is cut: size 1000 at offset 44 in a
            // 500-byte file gives 456.
            layout.dataSize = qMin(size, fileSize - layout.dataOffset);
            return layout;
        }
        // A chunk of size 17 at pos 12 puts the next header at 12 + 8 + 17 + 1 = 38.
        pos += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    return fail("no data chunk");
}
