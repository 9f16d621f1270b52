/*
 * Builds and checks the editor's clipboard payload and moves it in and out of QMimeData. encode
 * writes a header sized for the sample count, then copies the bytes. decode checks the length and
 * format before it uses the header's DataSize, which it limits to the bytes held and cuts to whole
 * blocks. toMimeData and fromMimeData only wrap and unwrap the bytes under kMimeType.
 */
#include "clip_payload.h"

#include <QMimeData>
#include <algorithm>
#include <cstring>

namespace sonalet::clip {

QByteArray encode(const WaveFormatEx& format, const char* bytes, qint64 count) {
    // Left uninitialised because every byte is written below: the header by toBytes and the rest
    // by memcpy.
    QByteArray payload(wave::kHeaderSize + count, Qt::Uninitialized);
    TWaveHeader::forData(format, static_cast<uint32_t>(count)).toBytes(payload.data());
    // With an empty selection nothing is copied, so the bytes pointer is not read.
    if (count > 0) {
        std::memcpy(payload.data() + wave::kHeaderSize, bytes, count);
    }
    return payload;
}

Decoded decode(const QByteArray& payload) {
    Decoded d;
    if (payload.size() < wave::kHeaderSize) {
        d.status = Decoded::TooShort;
        return d;
    }
    // Runs only after the size check, so the header read stays inside the payload.
    d.header = TWaveHeader::fromBytes(payload.constData());
    if (!d.header.Format.isSupportedPcmMono()) {
        d.status = Decoded::BadFormat;
        return d;
    }
    const qint64 held = payload.size() - wave::kHeaderSize;
    const qint64 size = std::min<qint64>(d.header.DataSize, held);
    // For example, DataSize 7 with 8 bytes held and nBlockAlign 2 gives min 7, then 7 - 1 = 6.
    d.dataSize = size - size % d.header.Format.nBlockAlign;
    d.status = Decoded::Ok;
    return d;
}

QMimeData* toMimeData(const QByteArray& payload) {
    auto* mime = new QMimeData;
    mime->setData(kMimeType, payload);
    return mime;
}

std::optional<QByteArray> fromMimeData(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasFormat(kMimeType)) {
        return std::nullopt;
    }
    return mime->data(kMimeType);
}

}  // namespace sonalet::clip
