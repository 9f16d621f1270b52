#pragma once
// The voice-mail requests: the list (28), one chunk of a message's sound (29) and the
// deletion of messages (35), and the readers of their replies. Readers check every count
// against the bytes that carry it.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

#include "records/vcmail_rec.h"
#include "wave/wave_header.h"

namespace vcmail {

// Request 28, no body.
QByteArray listRequest();
// Reply 128: the messages; nothing when the reply is not a whole list of them.
std::optional<std::vector<TVcMailListRec>> readList(const QByteArray& reply);

// Request 29: message code at 26, byte offset at 30, bytes wanted at 53.
QByteArray chunkRequest(int32_t code, int32_t offset, int32_t wanted);

// Reply 129: one chunk of a message's sound data.
struct Chunk {
    int32_t totalSize = 0;  // the whole sound data, in bytes
    bool last = false;      // the chunk reaches the end of the data
    WaveFormatEx format;
    QByteArrayView bytes;  // into the reply
};
// Nothing when the reply is not a chunk of at most `wanted` bytes that the message holds,
// or when a chunk short of the end is empty though bytes were wanted. With `wanted` 0 the
// reply tells the format and the size alone, and the service does not count the message
// as listened to.
std::optional<Chunk> readChunk(const QByteArray& reply, int32_t wanted);

// Request 35: the count at 26 and the codes from 30; at least 277 bytes.
QByteArray deleteRequest(const std::vector<int32_t>& codes);

}  // namespace vcmail
