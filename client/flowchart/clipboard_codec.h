#pragma once
// The constructor's clipboard as bytes, for the system clipboard under its own MIME type.
// What comes back is checked before any of it is used: another program can put anything
// under that type.

#include <QByteArray>
#include <QString>
#include <optional>

#include "flowchart/clipboard.h"

namespace flowchart {

// The MIME type of recorded blocks.
inline const QString kClipMimeType = QStringLiteral("application/x-porterly-flowchart-blocks");

// Largest number of items a recording may hold when read back.
inline constexpr int kMaxClipItems = 1 << 20;

QByteArray encodeClip(const ClipData& clip);

// A recording as CopyCommands makes it, or nothing: a mode other than copy or cut, an item
// index out of range, a value longer than a parameter holds, the begin or end block, a chain
// that loops or shares an item, a fork whose branches do not end in its own join item, or
// forks nested deeper than a diagram may hold.
std::optional<ClipData> decodeClip(const QByteArray& bytes);

}  // namespace flowchart
