#include "tree_blobs.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "stored_menu.h"
#include "text/cp1251.h"
#include "wire/byte_io.h"
#include "wire/packet.h"

namespace menu {

namespace {

constexpr int kMaxParamCount = kActionParamSlots;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString noTreeMessage() {
    return u("Программа не содержит дерева меню.");
}

QString damaged(const QString& what) {
    return u("Сохранённое дерево меню повреждено: ") + what;
}

// A request whose body is `lead` and then a stored form of `formSize` bytes written straight
// into the message (a big tree's form is not copied on its way there), then `trailing` zero
// bytes. Empty when the message would exceed the largest message the service takes.
QByteArray streamedRequest(int32_t code, const QByteArray& lead, qsizetype formSize,
                           qsizetype trailing, const std::function<bool(const BytesSink&)>& write) {
    const qsizetype size = packet::kHeaderSize + lead.size() + formSize + trailing;
    if (size > packet::kMaxMessage) {
        return {};
    }
    QByteArray m = packet::make(code, packet::kKindRequest, size);
    m.replace(packet::kOffBody, lead.size(), lead);
    qsizetype at = packet::kOffBody + lead.size();
    const qsizetype end = at + formSize;
    char* out = m.data();
    const bool whole = write([&](const QByteArray& piece) {
        if (piece.size() > end - at) {
            return false;
        }
        std::copy_n(piece.constData(), piece.size(), out + at);
        at += piece.size();
        return true;
    });
    return whole && at == end ? m : QByteArray();
}

// A stored form gathered in one array, sized once: a big tree's form is not grown piece by
// piece.
QByteArray gathered(qsizetype size, const std::function<bool(const BytesSink&)>& write) {
    QByteArray out;
    out.reserve(size);
    write([&](const QByteArray& piece) {
        out.append(piece);
        return true;
    });
    return out;
}

}  // namespace

qsizetype levelsBlobSize(const MenuTree& tree) {
    qsizetype size = 4;
    for (const TMenuLevel& level : tree.levels) {
        size += kStoredMenuLevelSize + level.Actions.size() * kStoredActionSize;
    }
    return size;
}

// Request 43: the header, the program's code, then the blob. Request 45: the header, the
// code, the text's size, the text and four bytes more.
qsizetype maxLevelsBlobSize() {
    return packet::kMaxMessage - packet::kHeaderSize - 4;
}

qsizetype maxTreeTextSize() {
    return packet::kMaxMessage - packet::kHeaderSize - 4 - 4 - 4;
}

QString storedSizeRefusal(qsizetype levelsBlob, qsizetype text) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto bytes = [&](qsizetype n) { return russian.toString(static_cast<qlonglong>(n)); };
    if (levelsBlob > maxLevelsBlobSize()) {
        return u("Уровни дерева меню с их действиями занимают %1 байт, а сервер и импорт "
                 "программы принимают не больше %2 байт.")
            .arg(bytes(levelsBlob), bytes(maxLevelsBlobSize()));
    }
    if (text > maxTreeTextSize()) {
        return u("Названия уровней дерева меню с отступами по глубине занимают %1 байт, а "
                 "сервер и импорт программы принимают не больше %2 байт.")
            .arg(bytes(text), bytes(maxTreeTextSize()));
    }
    return {};
}

QString storedSizeRefusal(const MenuTree& tree) {
    return storedSizeRefusal(levelsBlobSize(tree), treeTextSize(tree));
}

bool writeLevelsBlob(const MenuTree& tree, const BytesSink& put,
                     const std::function<void(TMenuLevel&)>& adjust) {
    QByteArray count;
    wire::putI32(count, 0, static_cast<int32_t>(tree.levels.size()));
    if (!put(count)) {
        return false;
    }
    QByteArray action;
    for (const TMenuLevel& stored : tree.levels) {
        TMenuLevel adjusted;
        if (adjust) {
            adjusted = stored;
            adjust(adjusted);
        }
        const TMenuLevel& level = adjust ? adjusted : stored;
        QByteArray record = packStoredLevel(level, tree);
        wire::putI32(record, storedlevel::kActionCount, static_cast<int32_t>(level.Actions.size()));
        if (!put(record)) {
            return false;
        }
        for (const TCMD& a : level.Actions) {
            PackAction(a, tree, action, 0);
            if (!put(action)) {
                return false;
            }
        }
    }
    return true;
}

QByteArray packLevelsBlob(const MenuTree& tree) {
    return gathered(levelsBlobSize(tree),
                    [&](const BytesSink& put) { return writeLevelsBlob(tree, put); });
}

qsizetype treeTextSize(const MenuTree& tree) {
    qsizetype size = 0;
    for (TNodeId id : tree.preorder()) {
        size += tree.depth(id) + tree.node(id)->text.size() + 2;  // one byte a character
    }
    return size;
}

bool writeTreeText(const MenuTree& tree, const BytesSink& put) {
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray piece;
    piece.reserve(kPiece + 1024);
    // Whole lines are gathered into pieces of about 64 KiB.
    for (TNodeId id : tree.preorder()) {
        const QString& name = tree.node(id)->text;
        piece.append(tree.depth(id), '\t');
        const qsizetype at = piece.size();
        piece.resize(at + name.size());
        cp1251::encodeTo(name.constData(), name.size(), piece.data() + at);
        piece.append("\r\n", 2);
        if (piece.size() >= kPiece) {
            if (!put(piece)) {
                return false;
            }
            piece.resize(0);
        }
    }
    return piece.isEmpty() || put(piece);
}

QByteArray treeText(const MenuTree& tree) {
    return gathered(treeTextSize(tree),
                    [&](const BytesSink& put) { return writeTreeText(tree, put); });
}

QByteArray buildSaveLevelsRequest(int32_t programCode, const MenuTree& tree) {
    QByteArray lead;
    wire::putI32(lead, 0, programCode);
    return streamedRequest(rqSaveTreeMenu, lead, levelsBlobSize(tree), 0,
                           [&](const BytesSink& put) { return writeLevelsBlob(tree, put); });
}

QByteArray buildSaveTreeTextRequest(int32_t programCode, const MenuTree& tree) {
    const qsizetype size = treeTextSize(tree);
    QByteArray lead;
    wire::putI32(lead, 0, programCode);
    wire::putI32(lead, 4, static_cast<int32_t>(size));
    // The trailing four bytes are not significant.
    return streamedRequest(rqSaveTree, lead, size, 4,
                           [&](const BytesSink& put) { return writeTreeText(tree, put); });
}

QByteArray buildSaveLevelsRequest(int32_t programCode, const QByteArray& levelsBlob) {
    QByteArray lead;
    wire::putI32(lead, 0, programCode);
    return streamedRequest(rqSaveTreeMenu, lead, levelsBlob.size(), 0,
                           [&](const BytesSink& put) { return put(levelsBlob); });
}

QByteArray buildSaveTreeTextRequest(int32_t programCode, const QByteArray& text) {
    QByteArray lead;
    wire::putI32(lead, 0, programCode);
    wire::putI32(lead, 4, static_cast<int32_t>(text.size()));
    return streamedRequest(rqSaveTree, lead, text.size(), 4,
                           [&](const BytesSink& put) { return put(text); });
}

std::optional<qsizetype> levelsBlobLength(const QByteArray& bytes) {
    if (!wire::fits(bytes, 0, 4) || wire::getI32(bytes, 0) < 0) {
        return std::nullopt;
    }
    qsizetype at = 4;
    for (int32_t i = wire::getI32(bytes, 0); i > 0; --i) {
        if (!wire::fits(bytes, at, kStoredMenuLevelSize)) {
            return std::nullopt;
        }
        const int32_t actions = wire::getI32(bytes, at + storedlevel::kActionCount);
        const qsizetype size = kStoredMenuLevelSize + qsizetype(actions) * kStoredActionSize;
        if (actions < 0 || !wire::fits(bytes, at, size)) {
            return std::nullopt;
        }
        at += size;
    }
    return at;
}

QByteArray buildLoadRequest(int32_t requestCode, int32_t programCode) {
    QByteArray m = packet::make(requestCode);
    wire::putI32(m, packet::kOffBody, programCode);
    return m;
}

std::optional<QByteArray> treeTextFromReply(QByteArray reply) {
    constexpr qsizetype kText = packet::kOffBody + 4;
    if (!wire::fits(reply, packet::kOffBody, 4)) {
        return std::nullopt;
    }
    const int32_t size = wire::getI32(reply, packet::kOffBody);
    if (size < 0 || !wire::fits(reply, kText, size)) {
        return std::nullopt;
    }
    // Cutting the front only moves the start of an unshared array.
    reply.truncate(kText + size);
    reply.remove(0, kText);
    return reply;
}

QByteArray levelsBlobFromReply(QByteArray reply) {
    reply.remove(0, std::min<qsizetype>(packet::kOffBody, reply.size()));
    return reply;
}

namespace {

// The tree text taken a piece at a time: the lines that run into the next piece are the only
// bytes copied.
constexpr qint64 kTextPiece = 64 * 1024;

// Builds the tree's shape from the lines of its text. Lines end with LF (a CR before it is
// dropped) and empty ones are skipped; only the names are decoded, so a deep tree's many tabs
// cost no more than reading them.
class ShapeBuilder {
public:
    explicit ShapeBuilder(MenuTree& tree) : tree_(tree) {}

    // One line without its LF; false, with the error set, when it breaks the shape.
    bool line(const char* text, qint64 size) {
        ++lineNo_;
        if (size > 0 && text[size - 1] == '\r') {
            --size;
        }
        if (size == 0) {
            return true;
        }
        qint64 name = 0;
        while (name < size && text[name] == '\t') {
            ++name;
        }
        const auto depth = static_cast<size_t>(name);
        if (depth > path_.size()) {
            error_ = damaged(u("неверный отступ в строке %1.").arg(lineNo_));
            return false;
        }
        if (depth == 0 && !path_.empty()) {
            error_ = damaged(u("больше одного корня."));
            return false;
        }
        path_.resize(depth);
        const TNodeId id =
            tree_.addNode(depth == 0 ? 0 : path_.back(), cp1251::decode(text + name, size - name));
        path_.push_back(id);
        return true;
    }
    const QString& error() const { return error_; }

private:
    MenuTree& tree_;
    std::vector<TNodeId> path_;  // path_[d] is the last node seen at depth d
    int lineNo_ = 0;
    QString error_;
};

// Reads the tree text into `tree`; an error text, or empty on success.
QString readShape(FormReader& text, MenuTree& tree) {
    ShapeBuilder shape(tree);
    std::string pending;  // the start of a line that runs into the next piece
    while (text.left() > 0) {
        const qint64 size = std::min(text.left(), kTextPiece);
        const char* piece = text.take(size);
        if (!piece) {
            return damaged(u("текст дерева обрывается."));
        }
        const char* from = piece;
        const char* const end = piece + size;
        while (const void* found = std::memchr(from, '\n', static_cast<size_t>(end - from))) {
            const char* lf = static_cast<const char*>(found);
            bool ok = false;
            if (pending.empty()) {
                ok = shape.line(from, lf - from);
            } else {
                pending.append(from, lf);
                ok = shape.line(pending.data(), static_cast<qint64>(pending.size()));
                pending.clear();
            }
            if (!ok) {
                return shape.error();
            }
            from = lf + 1;
        }
        pending.append(from, end);
    }
    // The last line, which no LF ends (empty when the text ends with one).
    if (!shape.line(pending.data(), static_cast<qint64>(pending.size()))) {
        return shape.error();
    }
    return {};
}

QString checkParamCount(const TCMD& action, int levelNo) {
    if (action.ParamCount > kMaxParamCount) {
        return damaged(u("неверное число параметров действия в уровне %1.").arg(levelNo));
    }
    return {};
}

// Reads the levels into `tree`, whose shape is already there.
QString readLevels(FormReader& blob, MenuTree& tree) {
    if (blob.left() < 4) {
        return noTreeMessage();
    }
    const char* head = blob.take(4);
    if (!head) {
        return damaged(u("уровни обрываются."));
    }
    const int32_t count = wire::readLE<int32_t>(head);
    if (count == 0) {
        return noTreeMessage();
    }
    if (count != tree.nodeCount()) {
        return damaged(u("число уровней (%1) не совпадает с числом узлов (%2).")
                           .arg(count)
                           .arg(tree.nodeCount()));
    }
    std::unordered_set<TNodeId> seen;
    seen.reserve(static_cast<size_t>(count));
    tree.levels.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const char* stored =
            blob.left() >= kStoredMenuLevelSize ? blob.take(kStoredMenuLevelSize) : nullptr;
        if (!stored) {
            return damaged(u("уровень %1 обрывается.").arg(i));
        }
        // A copy: the reader may hand the next bytes over in the same place.
        const QByteArray image(stored, kStoredMenuLevelSize);
        const TNodeId id = tree.nodeAt(wire::getI32(image, storedlevel::kNodeIndex));
        if (id == 0 || !seen.insert(id).second) {
            return damaged(u("уровень %1 ссылается на неверный узел.").arg(i));
        }
        if (wire::getU8(image, storedlevel::kLevelType) >= kLevelTypeCount) {
            return damaged(u("неизвестный тип уровня %1.").arg(i));
        }
        const int32_t actionCount = wire::getI32(image, storedlevel::kActionCount);
        if (actionCount < 2 || static_cast<qint64>(actionCount) * kStoredActionSize > blob.left()) {
            return damaged(u("неверное число действий уровня %1.").arg(i));
        }
        const TCMD oneAction = UnpackAction(image, storedlevel::kOneAction, tree);
        std::vector<TCMD> actions;
        actions.reserve(actionCount);
        for (int a = 0; a < actionCount; ++a) {
            const char* action = blob.take(kStoredActionSize);
            if (!action) {
                return damaged(u("уровень %1 обрывается.").arg(i));
            }
            actions.push_back(
                UnpackAction(QByteArray::fromRawData(action, kStoredActionSize), 0, tree));
        }
        for (const TCMD& action : actions) {
            if (QString e = checkParamCount(action, i); !e.isEmpty()) {
                return e;
            }
        }
        if (QString e = checkParamCount(oneAction, i); !e.isEmpty()) {
            return e;
        }
        tree.levels.push_back(UnpackMenuLevel(image, id, oneAction, std::move(actions)));
    }
    return {};
}

// Only the top node is a main menu, and the listen levels stand as one chain of three nested
// levels: the mailbox level with the password level as its only child, the password level
// with one message level among its children. Where they stand in the level array does not
// matter.
QString checkStructure(const MenuTree& tree) {
    const TNodeId top = tree.nodeAt(0);
    int chains = 0;
    auto typeOf = [&](TNodeId id) {
        const TMenuLevel* l = tree.levelOf(id);
        return l ? int(l->LevelType) : -1;
    };
    auto childrenOfType = [&](TNodeId id, int type) {
        int n = 0;
        for (TNodeId child : tree.childrenOf(id)) {
            n += typeOf(child) == type ? 1 : 0;
        }
        return n;
    };
    for (const TMenuLevel& l : tree.levels) {
        if ((l.LevelType == mlMainMenu) != (l.NodeId == top)) {
            return damaged(u("главным меню должен быть корень дерева, и только он."));
        }
        const TNodeId parent = tree.parentOf(l.NodeId);
        bool whole = true;
        switch (l.LevelType) {
            case mlVoiceMailBox:
                ++chains;
                whole = tree.childrenOf(l.NodeId).size() == 1 &&
                        childrenOfType(l.NodeId, mlVoiceMailPassword) == 1;
                break;
            case mlVoiceMailPassword:
                whole = typeOf(parent) == mlVoiceMailBox &&
                        childrenOfType(l.NodeId, mlVoiceMailListen) == 1;
                break;
            case mlVoiceMailListen:
                whole = typeOf(parent) == mlVoiceMailPassword;
                break;
            default:
                break;
        }
        if (!whole) {
            return damaged(u("цепочка уровней голосовой почты нарушена."));
        }
    }
    if (chains > 1) {
        return damaged(u("цепочка уровней голосовой почты нарушена."));
    }
    return {};
}

}  // namespace

LoadedTree loadStoredTree(const QByteArray& text, const QByteArray& levelsBlob) {
    BytesReader textReader(text);
    BytesReader levelsReader(levelsBlob);
    return loadStoredTree(textReader, levelsReader);
}

LoadedTree loadStoredTree(FormReader& text, FormReader& levelsBlob) {
    LoadedTree result;
    MenuTree tree;
    QString error = readShape(text, tree);
    if (error.isEmpty() && tree.nodeCount() == 0) {
        error = noTreeMessage();
    }
    if (error.isEmpty()) {
        error = readLevels(levelsBlob, tree);
    }
    if (error.isEmpty()) {
        error = checkStructure(tree);
    }
    if (!error.isEmpty()) {
        result.empty = error == noTreeMessage();
        result.error = error;
        return result;
    }
    result.tree = std::move(tree);
    return result;
}

}  // namespace menu
