/*
 * Reads and writes the program file that carries a menu tree or an algorithm together with its
 * prompts. readProgramFile walks the header, the kind's body and then the file section through
 * Source, which rejects any count or length larger than the bytes left. A tree's levels and text,
 * and each prompt's bytes, are only located as regions; loadTree later reads those regions again
 * through RegionReader. For writing, fileHead, the body and writeFileSection follow each other on
 * one device, with every size field going through putSize.
 */
#include "program_file.h"

#include <QFile>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <limits>

#include "files/read_regular.h"
#include "stored_menu.h"
#include "text/cp1251.h"
#include "tree_blobs.h"
#include "wire/byte_io.h"

namespace programfile {

namespace {

constexpr char kMagic[] = {'K', 'L', 'D'};
// Prompts are copied in pieces of this size, so a prompt is never held whole in memory.
constexpr qint64 kCopyChunk = 64 * 1024;
// Prompt fields of one menu level.
constexpr int kLevelPromptFields = 10;
// The smallest entry of the file section: L, a one-character name with its NUL, the size.
constexpr qint64 kSmallestEntry = 4 + 2 + 4;

// The bytes of a random-access device from its current position, each read checked
// against what is left before anything is allocated.
class Source {
public:
    // The size is taken once, here. left() measures against it, so if the file shrinks afterwards
    // a read comes back short, and bytes() reports false.
    explicit Source(QIODevice& in) : in_(in), size_(in.size()) {}

    qint64 left() const { return size_ - in_.pos(); }
    qint64 pos() const { return in_.pos(); }

    bool bytes(qint64 n, QByteArray& out) {
        // The length is checked against what is left before read allocates, so a huge length fails
        // at once; for example, with 100 bytes left, n = 200 returns false.
        if (n < 0 || n > left()) {
            return false;
        }
        out = in_.read(n);
        return out.size() == n;
    }
    bool skip(qint64 n) { return n >= 0 && n <= left() && in_.seek(in_.pos() + n); }
    template <typename T>
    bool value(T& v) {
        QByteArray b;
        if (!bytes(sizeof(T), b)) {
            return false;
        }
        v = wire::get<T>(b, 0);
        return true;
    }
    // A count of records of `recordSize` bytes that the rest of the file can hold, and no
    // more than `limit` bytes in all.
    bool count(int32_t& n, qint64 recordSize, qint64 limit = kMaxRecordBytes) {
        // The product is taken in 64 bits, so a count near the int32 limit cannot overflow. For
        // example, n = 1000 records of 40 bytes need 40000 bytes, both left in the file and within
        // `limit`. A negative count fails.
        return value(n) && n >= 0 && qint64(n) * recordSize <= std::min(left(), limit);
    }

private:
    QIODevice& in_;
    qint64 size_;
};

// A region of the file read front to back into one buffer that each piece reuses.
class RegionReader final : public menu::FormReader {
public:
    RegionReader(QIODevice& in, const FileRegion& region) : in_(in), region_(region) {}

    qint64 left() const override { return region_.size - taken_; }
    const char* take(qint64 n) override {
        const qint64 at = region_.offset + taken_;
        // It seeks only when the device is elsewhere. That lets consecutive takes read straight
        // on, while the two readers sharing one device in loadTree each return to their own place.
        if (n <= 0 || n > left() || (in_.pos() != at && !in_.seek(at))) {
            return nullptr;
        }
        // The buffer is reused, so the returned pointer is valid only until the next take.
        buffer_.resize(n);
        if (in_.read(buffer_.data(), n) != n) {
            return nullptr;
        }
        taken_ += n;
        return buffer_.constData();
    }

private:
    QIODevice& in_;
    FileRegion region_;
    qint64 taken_ = 0;
    QByteArray buffer_;
};

bool readAlgorithm(Source& src, ParsedFile& f) {
    int32_t n = 0;
    QByteArray records;
    // Commands and then links, each as a count followed by fixed-size records read in one block
    // after count() has bounded it; record i is decoded at offset i times the record size.
    if (!src.count(n, kStoredCommandSize) || !src.bytes(n * kStoredCommandSize, records)) {
        return false;
    }
    f.commands.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        f.commands.push_back(*readStoredCommand(records, i * kStoredCommandSize));
    }
    int32_t m = 0;
    if (!src.count(m, kStoredLinkSize) || !src.bytes(m * kStoredLinkSize, records)) {
        return false;
    }
    f.links.reserve(static_cast<size_t>(m));
    for (int32_t j = 0; j < m; ++j) {
        f.links.push_back(*readStoredLink(records, j * kStoredLinkSize));
    }
    return true;
}

bool readTree(Source& src, ParsedFile& f) {
    // The levels are checked where they lie; loadTree reads them once all fit.
    const qint64 start = src.pos();
    int32_t n = 0;
    if (!src.count(n, menu::kStoredMenuLevelSize)) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        QByteArray level;
        if (!src.bytes(menu::kStoredMenuLevelSize, level)) {
            return false;
        }
        // Each level's action count, read from its fixed field, says how many action records
        // follow it; they are skipped, not read.
        const int32_t actions = wire::getI32(level, menu::storedlevel::kActionCount);
        const qint64 actionBytes = qint64(actions) * menu::kStoredActionSize;
        // The running total from `start`, not just this level's size, is held to kMaxRecordBytes,
        // so many small levels cannot add up past it.
        if (actions < 0 || actionBytes > src.left() ||
            src.pos() - start + actionBytes > kMaxRecordBytes || !src.skip(actionBytes)) {
            return false;
        }
    }
    // Only the region and the level count are kept.
    f.levels = {start, src.pos() - start};
    f.levelCount = n;
    int32_t s = 0;
    // The text size is bounded as a count of one-byte records.
    if (!src.count(s, 1)) {
        return false;
    }
    f.treeText = {src.pos(), s};
    return src.skip(s);
}

// The file section; at most `maxFiles` entries, as no record names more prompts.
ReadError readFiles(Source& src, ParsedFile& f, qint64 maxFiles) {
    int32_t count = 0;
    // Every entry takes at least kSmallestEntry bytes, so a count the remaining bytes cannot hold
    // fails before reserve; for example, 95 bytes left allow at most 9 entries.
    if (!src.value(count) || count < 0 || qint64(count) * kSmallestEntry > src.left()) {
        return ReadError::Damaged;
    }
    if (count > maxFiles) {
        return ReadError::Damaged;
    }
    QSet<QString> seen;
    f.prompts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        QByteArray area;
        if (!src.value(length) || length < 0 || length > src.left()) {
            return ReadError::Damaged;
        }
        // L includes the NUL, so 2 is a one-character name and kShortNameChars + 1 is the longest.
        if (length < 2 || length > kShortNameChars + 1) {
            return ReadError::BadPromptName;
        }
        src.bytes(length, area);
        // The name fills its area and ends with the one NUL.
        if (area.indexOf('\0') != length - 1) {
            return ReadError::BadPromptName;
        }
        PromptEntry e;
        e.name = cp1251::decode(area.left(length - 1));
        // Duplicates are found on the case-folded name, so two names that differ only in case are
        // rejected.
        const QString folded = e.name.toCaseFolded();
        if (!isBarePromptName(e.name) || seen.contains(folded)) {
            return ReadError::BadPromptName;
        }
        seen.insert(folded);
        int32_t size = 0;
        if (!src.value(size) || size < 0 || size > kMaxPromptBytes || size > src.left()) {
            return ReadError::Damaged;
        }
        // Only the position and length of the prompt's bytes are recorded; the bytes are skipped.
        e.offset = src.pos();
        e.size = size;
        src.skip(size);
        f.prompts.push_back(e);
    }
    return ReadError::None;
}

ParsedFile failed(ReadError error) {
    ParsedFile f;
    f.error = error;
    return f;
}

}  // namespace

ParsedFile readProgramFile(QIODevice& in) {
    // Reading always starts at offset 0, whatever the device's position was.
    if (!in.seek(0)) {
        return failed(ReadError::Damaged);
    }
    Source src(in);
    QByteArray magic;
    if (!src.bytes(3, magic) || magic != QByteArray(kMagic, 3)) {
        return failed(ReadError::NotProgram);
    }
    ParsedFile f;
    if (!src.value(f.kind)) {
        return failed(ReadError::Damaged);
    }
    // Kinds above the algorithm are unknown. Kind 0 returns at once with only the kind read: no
    // version, body or file section.
    if (f.kind > kKindAlgorithm) {
        return failed(ReadError::UnknownKind);
    }
    if (f.kind == 0) {
        return f;
    }
    uint16_t version = 0;
    if (!src.value(version)) {
        return failed(ReadError::Damaged);
    }
    if (version != kVersion) {
        return failed(ReadError::WrongVersion);
    }
    const bool tree = f.kind == kKindTree;
    if (!(tree ? readTree(src, f) : readAlgorithm(src, f))) {
        return failed(ReadError::Damaged);
    }
    // The prompt limit follows the body: a tree with 3 levels allows up to 30 prompts, and an
    // algorithm with 12 commands up to 12.
    const qint64 records = tree ? f.levelCount : qint64(f.commands.size());
    const qint64 maxFiles = tree ? records * kLevelPromptFields : records;
    if (const ReadError e = readFiles(src, f, maxFiles); e != ReadError::None) {
        return failed(e);
    }
    return f;
}

menu::LoadedTree loadTree(QIODevice& in, const ParsedFile& f) {
    // The two readers share one device; each seeks back to its own region when the other has moved
    // it.
    RegionReader text(in, f.treeText);
    RegionReader levels(in, f.levels);
    return menu::loadStoredTree(text, levels);
}

bool isBarePromptName(const QString& name) {
    if (name.isEmpty() || name.size() > kShortNameChars || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        // Other_Control covers characters such as NUL, tab and line breaks.
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
               c.category() == QChar::Other_Control;
    });
}

QByteArray fileHead(uint8_t kind) {
    // Six bytes: the magic at 0 to 2, the kind at 3 and the version at 4 and 5.
    QByteArray head(kMagic, 3);
    wire::putU8(head, 3, kind);
    wire::put<uint16_t>(head, 4, kVersion);
    return head;
}

QByteArray algorithmBody(const std::vector<TStoredCommand>& commands,
                         const std::vector<TStoredLink>& links) {
    return packCommands(commands) + packLinks(links);
}

namespace {

bool put(QIODevice& out, const QByteArray& bytes) {
    return out.write(bytes) == bytes.size();
}

bool putI32(QIODevice& out, int32_t v) {
    QByteArray b;
    wire::putI32(b, 0, v);
    return put(out, b);
}

// A count or size into its int32 field; false, writing nothing, when it does not fit.
bool putSize(QIODevice& out, qint64 v) {
    // A value of 2^31 or more, or a negative one, is refused before anything is written, so a
    // field never holds a wrapped number.
    return v >= 0 && v <= std::numeric_limits<int32_t>::max() &&
           putI32(out, static_cast<int32_t>(v));
}

}  // namespace

bool writeTreeBody(QIODevice& out, const menu::MenuTree& tree,
                   const std::function<void(menu::TMenuLevel&)>& adjust) {
    const menu::BytesSink sink = [&](const QByteArray& piece) { return put(out, piece); };
    // The levels blob, then the text's size, then the text. && stops at the first failure, which
    // can leave the device partly written.
    return menu::writeLevelsBlob(tree, sink, adjust) && putSize(out, menu::treeTextSize(tree)) &&
           menu::writeTreeText(tree, sink);
}

SectionWrite writeFileSection(QIODevice& out, const std::vector<TFileItem>& files,
                              TFileItem* failed, QString* unreadable) {
    if (!putSize(out, static_cast<qint64>(files.size()))) {
        return SectionWrite::DeviceFailed;
    }
    for (const TFileItem& item : files) {
        // The name is encoded in cp1251 and given its NUL, so L counts the terminator, as
        // readFiles expects.
        const QByteArray name = cp1251::encode(item.ShortName) + '\0';
        if (!putSize(out, name.size()) || !put(out, name)) {
            return SectionWrite::DeviceFailed;
        }
        // `failed` is updated after the name is written and before the prompt is opened, so any
        // prompt failure names the item being written.
        if (failed) {
            *failed = item;
        }
        QFile prompt;
        files::ReadRefusal refusal;
        if (!files::openRegular(prompt, item.Path, &refusal)) {
            if (unreadable) {
                *unreadable = refusal.reasonRu();
            }
            return SectionWrite::PromptUnreadable;
        }
        // The size is checked before its field is written, so an oversized prompt stops the
        // section with only its name written.
        if (prompt.size() > kMaxPromptBytes) {
            return SectionWrite::PromptTooBig;
        }
        const qint64 size = prompt.size();
        if (!putSize(out, size)) {
            return SectionWrite::DeviceFailed;
        }
        // For example, a 150 KiB prompt goes out as 64, 64 and 22 KiB. A read that returns nothing
        // before `size` bytes are copied is reported with the file's error, or as a shortened file
        // when there is none.
        for (qint64 copied = 0; copied < size;) {
            const QByteArray chunk = prompt.read(std::min(kCopyChunk, size - copied));
            if (chunk.isEmpty()) {
                if (unreadable) {
                    *unreadable = prompt.error() == QFileDevice::NoError
                                      ? QStringLiteral("Файл укоротился, пока его читали")
                                      : prompt.errorString();
                }
                return SectionWrite::PromptUnreadable;
            }
            if (!put(out, chunk)) {
                return SectionWrite::DeviceFailed;
            }
            copied += chunk.size();
        }
    }
    return SectionWrite::Done;
}

}  // namespace programfile
