#pragma once
// Reading a voice message's WAV file for the chunk request: the format chunk, the
// data chunk right after it, and one chunk of the sound data.

#include <QByteArray>
#include <QString>
#include <optional>

#include "channel/folder_file.h"  // isBareFileName

struct VoiceFileChunk {
    int32_t dataSize = 0;  // the whole sound data
    QByteArray format;     // the 18-byte wave format, format tag set to 1
    bool reachesEnd = false;
    QByteArray bytes;
};

// One chunk of `wanted` bytes from `offset` into the sound data. The remaining bytes are
// counted within the data chunk. Empty when the file is no regular file (a FIFO is refused at
// once, never waited on), cannot be read, or its layout (format chunk followed by the data
// chunk) does not hold.
std::optional<VoiceFileChunk> readVoiceChunk(const QString& path, qint64 offset, qint64 wanted);
