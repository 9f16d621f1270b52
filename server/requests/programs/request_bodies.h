#pragma once
// The stored bytes of the save and upload requests, taken from the whole message.
// Every count and length is checked against the bytes of the message; a request
// whose counts run past Len, or are negative, gives nothing. Bytes after the data
// (the padding of a short request up to 277 bytes) are never part of the result.

#include <QByteArray>
#include <QString>
#include <optional>

namespace programs {

// One stored menu level without its actions; a levels blob of N > 0 levels holds at
// least N of them.
inline constexpr qsizetype kStoredMenuLevelSize = 1852;

// Requests 32, 33, 41, 42: int32 N at 30, N records of `recordSize` bytes from 34.
// The result is the count and the records: 4 + N * recordSize bytes from 30.
std::optional<QByteArray> countedRecords(const QByteArray& message, qsizetype recordSize);

// Request 43: the levels blob from 30 (int32 N, then the levels with their actions).
// A blob of no levels is its count alone; otherwise every byte up to Len.
std::optional<QByteArray> menuLevels(const QByteArray& message);

// Request 45: int32 L at 30, the L bytes from 34.
std::optional<QByteArray> lengthPrefixed(const QByteArray& message);

// Request 34: the name area's size K at 30, the console's file name (NUL-terminated
// within K bytes) from 34, the file's bytes from 34 + K up to Len.
struct PromptUpload {
    QString clientName;
    QByteArray bytes;
};
std::optional<PromptUpload> promptUpload(const QByteArray& message);

}  // namespace programs
