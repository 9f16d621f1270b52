#pragma once
// The stored connector between two commands (12 bytes, packed, little-endian) and the
// links blob: int32 count M, then M records.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr qsizetype kStoredLinkSize = 12;

// Which fields of a fork source and of a join target a connector sets.
enum TBranch : uint8_t {
    brMain = 0,
    brYes = 1,
    brNo = 2,
};

struct TStoredLink {
    int32_t FromIndex = -1;
    int32_t ToIndex = -1;
    int32_t BranchLink = -1;

    bool operator==(const TStoredLink&) const = default;
};

void writeStoredLink(QByteArray& buf, qsizetype offset, const TStoredLink& link);
std::optional<TStoredLink> readStoredLink(const QByteArray& buf, qsizetype offset);

// Bytes of a blob of `count` links (4 + 12 * count).
qint64 linksBlobSize(qint64 count);

QByteArray packLinks(const std::vector<TStoredLink>& links);

// As readCommandsBlob, for links.
std::optional<std::vector<TStoredLink>> readLinksBlob(const QByteArray& data, qsizetype offset,
                                                      qsizetype* end = nullptr);

// A whole links blob; nothing unless it is exactly 4 + 12 * M bytes with M >= 0.
std::optional<std::vector<TStoredLink>> unpackLinks(const QByteArray& blob);
