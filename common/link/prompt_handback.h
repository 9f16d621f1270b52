#pragma once
// The message an audio editor started by the console sends over the console's
// local socket after it saved a sound under a new name, and the console's
// acknowledgement. The three numbers are those the console gave the editor on
// its command line ("type=", "cmd=", "row="), echoed unchanged.
//
//   "SNLT"  version (1)  type (uint8)  cmd (int64)  row (uint16)
//   name length (uint32)  name (UTF-8, the saved file's full path)
//
// All numbers are little-endian. The console answers one byte, kAck, once it
// has handled the name, or closes the connection when it refuses it.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace handback {

struct Message {
    uint8_t type = 0;
    int64_t cmd = -1;
    uint16_t row = 0;
    QString fileName;

    bool operator==(const Message&) const = default;
};

constexpr char kAck = 'A';
constexpr int kHeaderSize = 20;
// More than any path name the system allows.
constexpr uint32_t kMaxNameBytes = 65536;

QByteArray encode(const Message& m);

enum class Decode {
    NeedMore,  // the buffer holds the start of a message
    Ok,        // `out` holds the message; `used` bytes were read
    Bad,       // not a hand-back message
};
Decode decode(const QByteArray& buffer, Message* out, qsizetype* used);

}  // namespace handback
