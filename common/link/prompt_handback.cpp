/*
 * Turns a Message into the 20-byte little-endian header followed by the UTF-8 name, and parses one
 * back from the start of a socket buffer that may hold only part of a message or bytes after it.
 * decode refuses a wrong start as soon as the bytes that have arrived show it. It asks for more
 * until the header and name are complete, and writes out and used only when it returns Ok.
 */
#include "link/prompt_handback.h"

#include <algorithm>

#include "wire/byte_io.h"

namespace handback {

namespace {
constexpr char kMagic[4] = {'S', 'N', 'L', 'T'};
constexpr uint8_t kVersion = 1;
}  // namespace

QByteArray encode(const Message& m) {
    const QByteArray name = m.fileName.toUtf8();
    QByteArray out(kHeaderSize, '\0');
    char* p = out.data();
    std::memcpy(p, kMagic, 4);
    wire::writeLE<uint8_t>(p + 4, kVersion);
    wire::writeLE<uint8_t>(p + 5, m.type);
    wire::writeLE<int64_t>(p + 6, m.cmd);
    wire::writeLE<uint16_t>(p + 14, m.row);
    wire::writeLE<uint32_t>(p + 16, static_cast<uint32_t>(name.size()));
    return out + name;
}

Decode decode(const QByteArray& buffer, Message* out, qsizetype* used) {
    // Whatever has arrived must agree with the message's start.
    const qsizetype head = std::min<qsizetype>(buffer.size(), 5);
    // Only the bytes already there are compared, so a lone "S" waits for more while a lone "X" is
    // refused at once.
    if (std::memcmp(buffer.constData(), kMagic, std::min<qsizetype>(head, 4)) != 0 ||
        (head == 5 && static_cast<uint8_t>(buffer[4]) != kVersion)) {
        return Decode::Bad;
    }
    if (buffer.size() < kHeaderSize) {
        return Decode::NeedMore;
    }
    const char* p = buffer.constData();
    const uint32_t length = wire::readLE<uint32_t>(p + 16);
    if (length > kMaxNameBytes) {
        return Decode::Bad;
    }
    if (buffer.size() - kHeaderSize < static_cast<qsizetype>(length)) {
        return Decode::NeedMore;
    }
    const QByteArray name = buffer.mid(kHeaderSize, length);
    QString text = QString::fromUtf8(name);
    // fromUtf8 replaces bytes that are not valid UTF-8, so re-encoding no longer matches them, as
    // with C3 28.
    if (text.toUtf8() != name || text.contains(QChar(u'\0'))) {
        return Decode::Bad;
    }
    out->type = wire::readLE<uint8_t>(p + 5);
    out->cmd = wire::readLE<int64_t>(p + 6);
    out->row = wire::readLE<uint16_t>(p + 14);
    out->fileName = std::move(text);
    *used = kHeaderSize + length;
    return Decode::Ok;
}

}  // namespace handback
