#include "requests/voicemail/voice_file.h"

#include <QFile>

#include "files/read_regular.h"
#include "wire/byte_io.h"

std::optional<VoiceFileChunk> readVoiceChunk(const QString& path, qint64 offset, qint64 wanted) {
    // A FIFO or a device under the message's name is refused at once: an open that waited for
    // a writer would hold a reply worker for ever.
    QFile f;
    files::ReadRefusal refusal;
    if (!files::openRegular(f, path, &refusal)) {
        return std::nullopt;
    }
    const qint64 fileSize = f.size();
    const QByteArray head = f.read(20);
    if (head.size() < 20 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    const qint64 fmtSize = wire::get<uint32_t>(head, 16);
    if (fmtSize < 16 || 28 + fmtSize > fileSize) {
        return std::nullopt;
    }
    QByteArray fmt = f.read(fmtSize);
    const QByteArray dataHead = f.read(8);
    if (fmt.size() != fmtSize || dataHead.size() != 8 || !dataHead.startsWith("data")) {
        return std::nullopt;
    }
    const qint64 dataStart = 28 + fmtSize;
    const qint64 dataSize =
        std::min<qint64>(wire::get<uint32_t>(dataHead, 4), fileSize - dataStart);

    VoiceFileChunk c;
    c.dataSize = static_cast<int32_t>(dataSize);
    fmt.resize(18);  // a 16-byte format chunk gets a zero cbSize
    if (fmtSize < 18) {
        fmt[16] = 0;
        fmt[17] = 0;
    }
    wire::put<uint16_t>(fmt, 0, 1);
    c.format = fmt;

    offset = std::clamp<qint64>(offset, 0, dataSize);
    const qint64 remaining = dataSize - offset;
    const qint64 take = std::clamp<qint64>(wanted, 0, remaining);
    c.reachesEnd = take >= remaining;
    if (take > 0) {
        f.seek(dataStart + offset);
        c.bytes = f.read(take);
        if (c.bytes.size() != take) {
            return std::nullopt;
        }
    }
    return c;
}
