#pragma once
// The editor's private clipboard content: a 46-byte wave header followed by the
// sample bytes, carried under its own MIME type so that any editor window can
// paste it, also into an empty document.

#include <QByteArray>
#include <QString>
#include <optional>

#include "wave/wave_header.h"

class QMimeData;

namespace sonalet::clip {

inline const QString kMimeType = QStringLiteral("application/x-velmor-sonalet-format");

// The payload for `count` sample bytes in `format` (cbSize kept as held in memory).
QByteArray encode(const WaveFormatEx& format, const char* bytes, qint64 count);

struct Decoded {
    enum Status {
        Ok,
        TooShort,   // fewer bytes than a header
        BadFormat,  // the header describes samples this editor cannot hold
    };
    Status status = TooShort;
    TWaveHeader header;
    qint64 dataOffset = wave::kHeaderSize;
    // The header's DataSize, but never more than the bytes the payload holds,
    // and cut down to whole samples.
    qint64 dataSize = 0;
};

// Checks a payload; never reads past its end.
Decoded decode(const QByteArray& payload);

// The payload in a new QMimeData under kMimeType; the caller owns it (the
// clipboard takes it over).
QMimeData* toMimeData(const QByteArray& payload);
// The payload held by `mime`, or nothing when it has none in kMimeType.
std::optional<QByteArray> fromMimeData(const QMimeData* mime);

}  // namespace sonalet::clip
