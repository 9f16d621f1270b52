#pragma once
// The compiled command record (453 bytes, packed, little-endian) and the compiled
// program blob: int32 count N, then N records.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "program/opcode.h"

inline constexpr int kParamTextSize = 101;  // 100 characters and a NUL
inline constexpr int kParamMaxChars = kParamTextSize - 1;
inline constexpr qsizetype kStoredCommandSize = 453;

namespace storedcmd {
// Field offsets inside one record.
inline constexpr qsizetype kOpcode = 0;
inline constexpr qsizetype kParamCount = 4;
inline constexpr qsizetype kParam1 = 5;  // Param2..4 follow, kParamTextSize apart
inline constexpr qsizetype kPairIndex = 409;
inline constexpr qsizetype kBranchLayout = 413;  // 4 x int32
inline constexpr qsizetype kInLink = 429;
inline constexpr qsizetype kInLink2 = 433;
inline constexpr qsizetype kOutLink = 437;
inline constexpr qsizetype kNextIndex = 441;
inline constexpr qsizetype kYesIndex = 445;
inline constexpr qsizetype kNoIndex = 449;
}  // namespace storedcmd

using TParamText = std::array<char, kParamTextSize>;

struct TStoredCommand {
    int32_t Opcode = opBegin;
    uint8_t ParamCount = 0;
    TParamText Param1{};
    TParamText Param2{};
    TParamText Param3{};
    TParamText Param4{};
    int32_t PairIndex = -1;
    std::array<int32_t, 4> BranchLayout{};
    int32_t InLink = -1;
    int32_t InLink2 = -1;
    int32_t OutLink = -1;
    int32_t NextIndex = -1;
    int32_t YesIndex = -1;
    int32_t NoIndex = -1;

    // Parameter field 1 to 4.
    TParamText& param(int number);
    const TParamText& param(int number) const;

    // The text of parameter 1 to 4 up to its NUL (all 101 bytes when there is none),
    // decoded from Windows-1251.
    QString paramText(int number) const;
    // Stores at most 100 characters and a NUL; bytes after the NUL are kept.
    void setParamText(int number, const QString& text);

    bool operator==(const TStoredCommand&) const = default;
};

// A new record: all zero except the opcode and the seven index fields, which are -1.
TStoredCommand newStoredCommand(int32_t opcode);

// One record at `offset` of `buf`; the buffer grows with zeros when needed.
void writeStoredCommand(QByteArray& buf, qsizetype offset, const TStoredCommand& cmd);
// One record at `offset`; nothing when fewer than 453 bytes are there.
std::optional<TStoredCommand> readStoredCommand(const QByteArray& buf, qsizetype offset);

// Bytes of a blob of `count` commands (4 + 453 * count).
qint64 commandsBlobSize(qint64 count);

QByteArray packCommands(const std::vector<TStoredCommand>& commands);

// Reads a commands blob that starts at `offset` of `data`; bytes after it are allowed
// (message padding), and `end` receives the offset just past it. Nothing when the count
// is negative, the count field is missing, or the records run past the end of `data`.
std::optional<std::vector<TStoredCommand>> readCommandsBlob(const QByteArray& data,
                                                            qsizetype offset,
                                                            qsizetype* end = nullptr);

// Reads a whole commands blob; nothing unless it is exactly 4 + 453 * N bytes with N >= 0.
std::optional<std::vector<TStoredCommand>> unpackCommands(const QByteArray& blob);
