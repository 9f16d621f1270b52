/*
 * Turns a clipboard recording into compact JSON, one object per item, and reads such bytes back
 * only when every part passes its checks. encodeClip writes exactly the keys that decodeClip
 * reads. decodeClip checks the root first: a mode of copy or cut, a string origin, and between one
 * and kMaxClipItems items. It then parses each item with `item` and finally walks the whole
 * recording with ShapeCheck. Any failure returns nothing, so a partly valid recording is never
 * handed on.
 */
#include "flowchart/clipboard_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "flowchart/diagram_check.h"
#include "program/opcode.h"
#include "program/stored_command.h"

namespace flowchart {

namespace {

const QString kMode = QStringLiteral("mode");
const QString kOrigin = QStringLiteral("origin");
const QString kItems = QStringLiteral("items");
const QString kOp = QStringLiteral("op");
const QString kValues = QStringLiteral("values");
const QString kSource = QStringLiteral("source");
const QString kLabel = QStringLiteral("label");
const QString kPair = QStringLiteral("pair");
const QString kPrev = QStringLiteral("prev");
const QString kNext = QStringLiteral("next");
const QString kNo = QStringLiteral("no");
const QString kYes = QStringLiteral("yes");

// An integer of a JSON value within [low, high].
std::optional<int64_t> integer(const QJsonValue& v, int64_t low, int64_t high) {
    // JSON numbers arrive as doubles, so any non-number value is refused here, including a missing
    // key.
    if (!v.isDouble()) {
        return std::nullopt;
    }
    const double x = v.toDouble();
    // The range test comes first, so the cast to int64_t only sees values inside [low, high]. The
    // cast back then rejects fractions: 1.5 truncates to 1, and 1.0 differs from 1.5.
    if (x < static_cast<double>(low) || x > static_cast<double>(high) ||
        x != static_cast<double>(static_cast<int64_t>(x))) {
        return std::nullopt;
    }
    return static_cast<int64_t>(x);
}

// `count` is the number of items in the recording. Index fields accept -1 for none up to count-1,
// and identities accept 0 up to kNoBlock, which itself means none.
std::optional<TMyCMD> item(const QJsonValue& v, int64_t count) {
    if (!v.isObject()) {
        return std::nullopt;
    }
    const QJsonObject o = v.toObject();
    const auto op = integer(o.value(kOp), 0, INT32_MAX);
    const auto source = integer(o.value(kSource), 0, kNoBlock);
    const auto label = integer(o.value(kLabel), 0, kNoBlock);
    const auto pair = integer(o.value(kPair), -1, count - 1);
    const auto prev = integer(o.value(kPrev), -1, count - 1);
    const auto next = integer(o.value(kNext), -1, count - 1);
    const auto no = integer(o.value(kNo), -1, count - 1);
    const auto yes = integer(o.value(kYes), -1, count - 1);
    const QJsonArray values = o.value(kValues).toArray();
    // Every field must parse, and `values` must hold exactly four entries; each of them must be a
    // string of at most kParamMaxChars.
    if (!op || !source || !label || !pair || !prev || !next || !no || !yes || values.size() != 4) {
        return std::nullopt;
    }
    TMyCMD it;
    for (int r = 0; r < 4; ++r) {
        if (!values[r].isString() || values[r].toString().size() > kParamMaxChars) {
            return std::nullopt;
        }
        it.Values[r] = values[r].toString();
    }
    it.Opcode = static_cast<int32_t>(*op);
    it.SourceId = static_cast<uint32_t>(*source);
    it.LabelId = static_cast<uint32_t>(*label);
    it.PairIndex = static_cast<int32_t>(*pair);
    it.PrevItem = static_cast<int32_t>(*prev);
    it.NextItem = static_cast<int32_t>(*next);
    it.NoItem = static_cast<int32_t>(*no);
    it.YesItem = static_cast<int32_t>(*yes);
    return it;
}

// Walks the recording as a paste does, every item at most once.
class ShapeCheck {
public:
    // seen_ marks each taken item, so a chain that loops back or reaches an item a second time
    // fails in take.
    explicit ShapeCheck(const std::vector<TMyCMD>& items) : items_(items), seen_(items.size()) {}

    // The top chain starts at item 0 and ends when a NextItem of -1 is reached.
    bool run() { return chain(0, -1, 0); }

private:
    bool take(int k) {
        if (k < 0 || k >= static_cast<int>(items_.size()) || seen_[k]) {
            return false;
        }
        seen_[k] = true;
        return true;
    }

    // A chain from item `k` that ends at item `end` (a join item) or, on top, at -1.
    bool chain(int k, int end, int depth) {
        // Each fork walks its branches one level deeper, so nesting beyond kMaxForkDepth fails
        // instead of recursing further.
        if (depth > kMaxForkDepth) {
            return false;
        }
        while (k != end) {
            if (!take(k)) {
                return false;
            }
            const TMyCMD& it = items_[k];
            // A join item is only taken through its fork's PairIndex. A join met as an ordinary
            // chain item is therefore refused, like a begin or end block.
            if (it.Opcode == opBegin || it.Opcode == opEnd || it.Opcode == opEndIf) {
                return false;
            }
            if (it.Opcode != opIfEqual) {
                k = it.NextItem;
                continue;
            }
            const int join = it.PairIndex;
            // Both branches must end at this fork's own join. A branch that reaches -1 first
            // fails, because take(-1) is false. The join is taken only after both branches have
            // been walked.
            if (join < 0 || items_[join].Opcode != opEndIf || !chain(it.YesItem, join, depth + 1) ||
                !chain(it.NoItem, join, depth + 1) || !take(join)) {
                return false;
            }
            k = items_[join].NextItem;
        }
        return true;
    }

    const std::vector<TMyCMD>& items_;
    std::vector<bool> seen_;
};

}  // namespace

QByteArray encodeClip(const ClipData& clip) {
    QJsonArray items;
    for (const TMyCMD& it : clip.ClipCommands) {
        QJsonArray values;
        for (const QString& v : it.Values) {
            values.append(v);
        }
        items.append(QJsonObject{
            {kOp, it.Opcode},
            {kValues, values},
            {kSource, static_cast<qint64>(it.SourceId)},
            {kLabel, static_cast<qint64>(it.LabelId)},
            {kPair, it.PairIndex},
            {kPrev, it.PrevItem},
            {kNext, it.NextItem},
            {kNo, it.NoItem},
            {kYes, it.YesItem},
        });
    }
    // An Empty mode would encode as 0, which decodeClip refuses.
    const QJsonObject root{
        {kMode, static_cast<int>(clip.mode)},
        {kOrigin, clip.origin},
        {kItems, items},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<ClipData> decodeClip(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    const auto mode = integer(root.value(kMode), 1, 2);
    const QJsonArray items = root.value(kItems).toArray();
    // A missing `items` key reads as an empty array, so it is refused by the emptiness test.
    if (!mode || !root.value(kOrigin).isString() || items.isEmpty() ||
        items.size() > kMaxClipItems) {
        return std::nullopt;
    }
    ClipData clip;
    clip.mode = static_cast<ClipMode>(*mode);
    clip.origin = root.value(kOrigin).toString();
    clip.ClipCommands.reserve(items.size());
    for (const QJsonValue& v : items) {
        // The item count bounds every index field of every item.
        std::optional<TMyCMD> it = item(v, items.size());
        if (!it) {
            return std::nullopt;
        }
        clip.ClipCommands.push_back(std::move(*it));
    }
    // The shape walk runs only after all items have parsed, so every index it follows is already
    // known to be in range.
    if (!ShapeCheck(clip.ClipCommands).run()) {
        return std::nullopt;
    }
    return clip;
}

}  // namespace flowchart
