#include "requests/programs/request_bodies.h"

#include "text/cp1251.h"
#include "wire/byte_io.h"

namespace programs {

namespace {

constexpr qsizetype kFirstField = 30;  // after the owner's code at 26
constexpr qsizetype kTail = 34;        // after the first field

// The int32 at 30 of a message that holds it whole.
std::optional<int32_t> firstField(const QByteArray& m) {
    if (m.size() < kTail) {
        return std::nullopt;
    }
    return wire::getI32(m, kFirstField);
}

// True when `count` items of `itemSize` bytes fit between `from` and the end of `m`.
bool fits(const QByteArray& m, qsizetype from, int32_t count, qsizetype itemSize) {
    return count >= 0 && qint64(count) * itemSize <= m.size() - from;
}

// The smallest message a request is sent in: a shorter body is padded up to it.
constexpr qsizetype kPaddedSize = 277;

// A WAV file says its own size; in a message that may carry padding, a file that
// starts with a RIFF header ends where that header says.
QByteArray withoutPadding(const QByteArray& file, qsizetype messageSize) {
    if (messageSize != kPaddedSize || file.size() < 8 || !file.startsWith("RIFF")) {
        return file;
    }
    const qint64 declared = qint64(wire::get<uint32_t>(file, 4)) + 8;
    return declared <= file.size() ? file.left(declared) : file;
}

}  // namespace

std::optional<QByteArray> countedRecords(const QByteArray& message, qsizetype recordSize) {
    const auto count = firstField(message);
    if (!count || !fits(message, kTail, *count, recordSize)) {
        return std::nullopt;
    }
    return message.mid(kFirstField, 4 + qsizetype(*count) * recordSize);
}

std::optional<QByteArray> menuLevels(const QByteArray& message) {
    const auto count = firstField(message);
    if (!count || !fits(message, kTail, *count, kStoredMenuLevelSize)) {
        return std::nullopt;
    }
    // With levels present the message is longer than any padding would make it.
    return *count == 0 ? message.mid(kFirstField, 4) : message.mid(kFirstField);
}

std::optional<QByteArray> lengthPrefixed(const QByteArray& message) {
    const auto length = firstField(message);
    if (!length || !fits(message, kTail, *length, 1)) {
        return std::nullopt;
    }
    return message.mid(kTail, *length);
}

std::optional<PromptUpload> promptUpload(const QByteArray& message) {
    const auto nameArea = firstField(message);
    if (!nameArea || *nameArea < 1 || !fits(message, kTail, *nameArea, 1)) {
        return std::nullopt;
    }
    const QByteArray area = message.mid(kTail, *nameArea);
    const qsizetype nul = area.indexOf('\0');
    PromptUpload up;
    up.clientName = cp1251::decode(nul < 0 ? area : area.left(nul));
    up.bytes = withoutPadding(message.mid(kTail + *nameArea), message.size());
    return up;
}

}  // namespace programs
