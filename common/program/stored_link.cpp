/*
 * Serializes stored links and the links blob. Each link is three int32 fields at record bytes 0, 4
 * and 8, and a blob is a count followed by that many links back to back. packLinks sizes the blob
 * with linksBlobSize and fills it through writeStoredLink. readLinksBlob checks the count and the
 * length before it reads any record through readStoredLink. unpackLinks adds the rule that the
 * blob must end exactly where its records do.
 */
#include "program/stored_link.h"

#include "wire/byte_io.h"

namespace {

// Width of the leading count, so record i starts at 4 + 12 * i.
constexpr qsizetype kCountSize = 4;

}  // namespace

void writeStoredLink(QByteArray& buf, qsizetype offset, const TStoredLink& link) {
    wire::putI32(buf, offset, link.FromIndex);
    wire::putI32(buf, offset + 4, link.ToIndex);
    wire::putI32(buf, offset + 8, link.BranchLink);
}

std::optional<TStoredLink> readStoredLink(const QByteArray& buf, qsizetype offset) {
    if (!wire::fits(buf, offset, kStoredLinkSize)) {
        return std::nullopt;
    }
    return TStoredLink{wire::getI32(buf, offset), wire::getI32(buf, offset + 4),
                       wire::getI32(buf, offset + 8)};
}

// The sum is in qint64, so even a count of 0x7fffffff gives a size without wrapping.
qint64 linksBlobSize(qint64 count) {
    return kCountSize + kStoredLinkSize * count;
}

QByteArray packLinks(const std::vector<TStoredLink>& links) {
    // The blob is zero-filled first and then overwritten, so its size is fixed before any record
    // is written: 3 links give 40 bytes.
    QByteArray blob(linksBlobSize(static_cast<qint64>(links.size())), '\0');
    wire::putI32(blob, 0, static_cast<int32_t>(links.size()));
    for (size_t i = 0; i < links.size(); ++i) {
        writeStoredLink(blob, kCountSize + static_cast<qsizetype>(i) * kStoredLinkSize, links[i]);
    }
    return blob;
}

std::optional<std::vector<TStoredLink>> readLinksBlob(const QByteArray& data, qsizetype offset,
                                                      qsizetype* end) {
    if (!wire::fits(data, offset, kCountSize)) {
        return std::nullopt;
    }
    const int32_t count = wire::getI32(data, offset);
    // The length test uses linksBlobSize, so a count that claims more links than the bytes hold is
    // refused. For example, a count of 2 with 16 bytes needs 28.
    if (count < 0 || linksBlobSize(count) > data.size() - offset) {
        return std::nullopt;
    }
    std::vector<TStoredLink> links;
    links.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        // The dereference relies on the length check above: every record of the loop lies inside
        // data.
        links.push_back(*readStoredLink(data, offset + kCountSize + i * kStoredLinkSize));
    }
    if (end) {
        *end = offset + linksBlobSize(count);
    }
    return links;
}

std::optional<std::vector<TStoredLink>> unpackLinks(const QByteArray& blob) {
    qsizetype end = 0;
    auto links = readLinksBlob(blob, 0, &end);
    // A valid prefix is not enough here, so one extra trailing byte makes the blob fail.
    if (!links || end != blob.size()) {
        return std::nullopt;
    }
    return links;
}
