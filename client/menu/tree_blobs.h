#pragma once
// The menu tree as the service keeps it: the levels blob (request 43, reply 144) and the
// tree text (request 45, reply 146), written and read with every length checked.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "menu_tree.h"

namespace menu {

// N (int32), then every level in array order, each followed by its actions.
QByteArray packLevelsBlob(const MenuTree& tree);

// One line per node in pre-order: a TAB per level of depth, the node's text, CR LF;
// Windows-1251.
QByteArray treeText(const MenuTree& tree);

// Takes the next piece of a stored form; false stops the writing.
using BytesSink = std::function<bool(const QByteArray& piece)>;
// The same two forms handed on in pieces (a level's record, an action, about 64 KiB of
// text), so that a big tree reaches a file without either form whole in memory. Each level
// is first given to `adjust`, when set, as a copy (an export replaces its prompt paths).
// False when the sink refused a piece.
bool writeLevelsBlob(const MenuTree& tree, const BytesSink& put,
                     const std::function<void(TMenuLevel&)>& adjust = {});
bool writeTreeText(const MenuTree& tree, const BytesSink& put);
// The size of the tree text in bytes.
qsizetype treeTextSize(const MenuTree& tree);

// The size of the levels blob in bytes.
qsizetype levelsBlobSize(const MenuTree& tree);

// The largest levels blob and tree text the service takes: each travels whole in one
// message to it (requests 43 and 45). An import takes no bigger ones either.
qsizetype maxLevelsBlobSize();
qsizetype maxTreeTextSize();
// Why a tree whose stored forms have these sizes cannot be stored with the service, naming
// the limit passed; empty when it can.
QString storedSizeRefusal(qsizetype levelsBlob, qsizetype text);
QString storedSizeRefusal(const MenuTree& tree);

// Request 43 (levels) and 45 (tree text) for a program. Empty when the message would
// exceed the largest message the service takes.
QByteArray buildSaveLevelsRequest(int32_t programCode, const MenuTree& tree);
QByteArray buildSaveTreeTextRequest(int32_t programCode, const MenuTree& tree);
// The same two requests for stored forms as they are, a levels blob or a tree text.
QByteArray buildSaveLevelsRequest(int32_t programCode, const QByteArray& levelsBlob);
QByteArray buildSaveTreeTextRequest(int32_t programCode, const QByteArray& text);
// The length of the levels blob that starts `bytes` (its count, then each level with its
// actions); nothing when the count is negative or the levels run past `bytes`.
std::optional<qsizetype> levelsBlobLength(const QByteArray& bytes);
// Request 44 (levels) or 46 (tree text) for a program: 277 bytes.
QByteArray buildLoadRequest(int32_t requestCode, int32_t programCode);

// The tree text carried by reply 146; nothing when its size field is negative or claims
// more bytes than the reply holds. A reply handed over (moved) is cut to the text in place.
std::optional<QByteArray> treeTextFromReply(QByteArray reply);
// The levels blob carried by reply 144 (from its count on); a reply handed over is cut in
// place, without copying a big tree's bytes.
QByteArray levelsBlobFromReply(QByteArray reply);

// A stored form read front to back: from bytes in memory, or piece by piece from a file.
class FormReader {
public:
    virtual ~FormReader() = default;
    // Bytes not yet taken.
    virtual qint64 left() const = 0;
    // The next `n` bytes (0 < n <= left()), good until the next call; null when they cannot
    // be had whole (a file that shrank since it was measured).
    virtual const char* take(qint64 n) = 0;
};

// A form in memory, read where it lies.
class BytesReader final : public FormReader {
public:
    explicit BytesReader(const QByteArray& bytes) : bytes_(bytes) {}
    qint64 left() const override { return bytes_.size() - pos_; }
    const char* take(qint64 n) override {
        if (n < 0 || n > left()) {
            return nullptr;
        }
        const char* p = bytes_.constData() + pos_;
        pos_ += n;
        return p;
    }

private:
    const QByteArray& bytes_;
    qint64 pos_ = 0;
};

struct LoadedTree {
    std::optional<MenuTree> tree;  // set when the stored tree is whole and consistent
    bool empty = false;            // the program holds no tree (no text or no levels)
    QString error;                 // what is wrong, when `tree` is not set
};

// Builds a tree from its stored text and levels blob (bytes after the last level are
// padding). The result replaces nothing: the caller swaps it in only when it is set.
// Refused: a text whose indentation skips a level or that has more than one top node;
// a level count other than the node count; a level that runs past the bytes, names a
// node that does not exist or already has a level, has an unknown type, fewer than two
// actions or an action with more than six parameters; a main menu anywhere but at the
// top node; a listen chain that is not three nested levels (a mailbox level whose only
// child is the password level, which has one message level among its children),
// or more than one of them.
LoadedTree loadStoredTree(const QByteArray& text, const QByteArray& levelsBlob);
// The same from the two forms read front to back, piece by piece: neither needs to be
// whole in memory. A form whose bytes cannot be had whole is damaged.
LoadedTree loadStoredTree(FormReader& text, FormReader& levels);

}  // namespace menu
