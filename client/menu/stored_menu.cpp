/*
 * Converts actions and levels between their in-memory form and fixed-size byte records, writing
 * texts through fixedtext and single characters in the cp1251 code page. References to other
 * levels are node identifiers in memory but pre-order indexes in the records, so packing and
 * unpacking an action needs the tree, and a record only makes sense against the tree shape it was
 * packed with. packStoredLevel adds the node's index and the packed single action to the level
 * record, while UnpackMenuLevel takes the single action and the action table already unpacked from
 * its caller.
 */
#include "stored_menu.h"

#include "text/cp1251.h"
#include "text/fixed_text.h"
#include "wire/byte_io.h"

namespace menu {

namespace {

namespace sa = storedaction;
namespace sl = storedlevel;

// Slots follow each other from kParamValues, each kParamChars plus one byte wide, the width
// UnpackAction reads back; e.g. slot 2 starts at kParamValues + 2 * (kParamChars + 1).
qsizetype paramOffset(int slot) {
    return sa::kParamValues + slot * (sa::kParamChars + 1);
}

// A node identifier (decimal) to the node's index (decimal); empty when it names no node.
QString referenceToIndex(const QString& value, const MenuTree& tree) {
    if (value.isEmpty()) {
        return {};
    }
    bool ok = false;
    // A value that isn't a number, or names a node no longer in the tree, is stored empty rather
    // than as an index.
    const int id = value.toInt(&ok);
    const int index = ok ? tree.absoluteIndex(id) : -1;
    return index < 0 ? QString() : QString::number(index);
}

// A stored index (decimal) to the identifier (decimal) of the node at that index.
QString indexToReference(const QString& stored, const MenuTree& tree) {
    if (stored.isEmpty()) {
        return {};
    }
    // Only plain digits are accepted, so signs and spaces that toInt might read give an empty
    // reference.
    for (QChar c : stored) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return {};
        }
    }
    bool ok = false;
    const int index = stored.toInt(&ok);
    // An index past the end of the walk gives node 0 and so an empty reference, e.g. "7" in a tree
    // of five nodes.
    const TNodeId id = ok ? tree.nodeAt(index) : 0;
    return id == 0 ? QString() : QString::number(id);
}

bool isReferenceSlot(int kind, int slot) {
    // Only a menu jump's first slot and a dial's busy and no-answer slots name levels; a
    // subroutine call's slot stays plain text.
    return (kind == akGoToMenu && slot == 0) ||
           (kind == akDial && (slot == dpBusyLevel || slot == dpNoAnswerLevel));
}

void putChar(QByteArray& buf, qsizetype offset, QChar c) {
    // A null character, or one cp1251 encodes to no bytes, is written as byte 0; otherwise only
    // the first encoded byte is kept.
    const QByteArray bytes = c.isNull() ? QByteArray() : cp1251::encode(QString(c));
    wire::putU8(buf, offset, bytes.isEmpty() ? 0 : static_cast<uint8_t>(bytes[0]));
}

QChar getChar(const QByteArray& buf, qsizetype offset) {
    const char c = static_cast<char>(wire::getU8(buf, offset));
    // Byte 0 reads back as a null character, matching putChar.
    if (c == 0) {
        return {};
    }
    const QString s = cp1251::decode(&c, 1);
    return s.isEmpty() ? QChar() : s[0];
}

}  // namespace

void PackAction(const TCMD& action, const MenuTree& tree, QByteArray& buf, qsizetype offset) {
    // The buffer is padded with zeros when the record would run past its end, so an empty buffer
    // with offset 0 works.
    if (buf.size() < offset + kStoredActionSize) {
        buf.append(QByteArray(offset + kStoredActionSize - buf.size(), '\0'));
    }
    // The whole record is zeroed first, so fields and slots left unwritten read back empty.
    std::fill(buf.begin() + offset, buf.begin() + offset + kStoredActionSize, '\0');
    wire::putU8(buf, offset + sa::kKind, action.Kind);
    wire::putU8(buf, offset + sa::kParamCount, action.ParamCount);
    fixedtext::write(buf, offset + sa::kValue, sa::kValueChars, action.Value);
    fixedtext::write(buf, offset + sa::kNote, sa::kNoteChars, action.Note);
    // A menu jump writes only slot 0; every other kind writes all kActionParamSlots slots as they
    // stand, with reference slots turned into indexes.
    const int usedSlots = action.Kind == akGoToMenu ? 1 : kActionParamSlots;
    for (int slot = 0; slot < usedSlots; ++slot) {
        const QString& value = action.Params[slot].Value;
        const QString stored =
            isReferenceSlot(action.Kind, slot) ? referenceToIndex(value, tree) : value;
        fixedtext::write(buf, offset + paramOffset(slot), sa::kParamChars, stored);
    }
}

QByteArray PackAction(const TCMD& action, const MenuTree& tree) {
    QByteArray buf;
    PackAction(action, tree, buf, 0);
    return buf;
}

TCMD UnpackAction(const QByteArray& buf, qsizetype offset, const MenuTree& tree, bool keepIndexes) {
    TCMD action;
    action.Kind = wire::getU8(buf, offset + sa::kKind);
    action.ParamCount = wire::getU8(buf, offset + sa::kParamCount);
    action.Value = fixedtext::read(buf, offset + sa::kValue, sa::kValueChars + 1);
    action.Note = fixedtext::read(buf, offset + sa::kNote, sa::kNoteChars + 1);
    // The slot count comes from the stored kind, not the stored ParamCount, and unknown kinds get
    // no slots read.
    int usedSlots = 0;
    switch (action.Kind) {
        case akGoToMenu:
        case akCallSubroutine:
            usedSlots = 1;
            break;
        case akDial:
            usedSlots = kActionParamSlots;
            break;
        default:
            break;  // other kinds carry no parameters
    }
    for (int slot = 0; slot < usedSlots; ++slot) {
        TMyParam& p = action.Params[slot];
        // Names and hints come from the kind, since the record holds only the values.
        p.Name = actionParamName(action.Kind, slot);
        p.Hint = actionParamHint(action.Kind, slot);
        const QString stored =
            fixedtext::read(buf, offset + paramOffset(slot), sa::kParamChars + 1);
        // With keepIndexes the reference slots keep the stored index text; otherwise each becomes
        // the identifier of the node at that index in this tree, or empty when there is none.
        p.Value = isReferenceSlot(action.Kind, slot) && !keepIndexes
                      ? indexToReference(stored, tree)
                      : stored;
    }
    return action;
}

QByteArray PackMenuLevel(const TMenuLevel& l) {
    // Starts zero-filled at the full record size, so the node index and single-action areas stay
    // zero until packStoredLevel fills them.
    QByteArray b(kStoredMenuLevelSize, '\0');
    wire::putU8(b, sl::kLevelType, l.LevelType);
    wire::putI32(b, sl::kRingCount, l.RingCount);
    fixedtext::write(b, sl::kLogin, sl::kLoginChars, l.Login);
    fixedtext::write(b, sl::kGreetingFile, sl::kFileChars, l.GreetingFile);
    fixedtext::write(b, sl::kBoxNoFile, sl::kFileChars, l.BoxNoFile);
    fixedtext::write(b, sl::kBoxNotFoundFile, sl::kFileChars, l.BoxNotFoundFile);
    fixedtext::write(b, sl::kPasswordFile, sl::kFileChars, l.PasswordFile);
    fixedtext::write(b, sl::kWrongPasswordFile, sl::kFileChars, l.WrongPasswordFile);
    wire::putU8(b, sl::kPswdByCount, l.PswdByCount);
    putChar(b, sl::kPswdEndChar, l.PswdEndChar);
    wire::putI32(b, sl::kPswdCharCount, l.PswdCharCount);
    wire::putI32(b, sl::kPswdTimeOut, l.PswdTimeOut);
    wire::putI32(b, sl::kDateFlags, l.DateFlags);
    fixedtext::write(b, sl::kHearActsFile, sl::kFileChars, l.HearActsFile);
    fixedtext::write(b, sl::kNavigateFile, sl::kFileChars, l.NavigateFile);
    fixedtext::write(b, sl::kBoxEmptyFile, sl::kFileChars, l.BoxEmptyFile);
    fixedtext::write(b, sl::kEndListFile, sl::kFileChars, l.EndListFile);
    fixedtext::write(b, sl::kAudioFile, sl::kFileChars, l.AudioFile);
    wire::putU8(b, sl::kAudioEnabled, l.AudioEnabled);
    wire::putU8(b, sl::kInputByCount, l.InputByCount);
    putChar(b, sl::kInputEndChar, l.InputEndChar);
    wire::putI32(b, sl::kInputCharCount, l.InputCharCount);
    wire::putI32(b, sl::kInputTimeOut, l.InputTimeOut);
    wire::putU8(b, sl::kInputEnabled, l.InputEnabled);
    fixedtext::write(b, sl::kInputVar, sl::kInputVarChars, l.InputVar);
    wire::putI32(b, sl::kActionCount, l.ActionCount);
    wire::putU8(b, sl::kUseActionTable, l.UseActionTable);
    return b;
}

TMenuLevel UnpackMenuLevel(const QByteArray& b, TNodeId nodeId, const TCMD& oneAction,
                           std::vector<TCMD> actions) {
    // Every file-name field shares one width, read one byte wider than it is written, like the
    // other text fields.
    auto file = [&](qsizetype off) { return fixedtext::read(b, off, sl::kFileChars + 1); };
    TMenuLevel l;
    l.NodeId = nodeId;
    l.LevelType = wire::getU8(b, sl::kLevelType);
    l.RingCount = wire::getI32(b, sl::kRingCount);
    l.Login = fixedtext::read(b, sl::kLogin, sl::kLoginChars + 1);
    l.GreetingFile = file(sl::kGreetingFile);
    l.BoxNoFile = file(sl::kBoxNoFile);
    l.BoxNotFoundFile = file(sl::kBoxNotFoundFile);
    l.PasswordFile = file(sl::kPasswordFile);
    l.WrongPasswordFile = file(sl::kWrongPasswordFile);
    l.PswdByCount = wire::getU8(b, sl::kPswdByCount);
    l.PswdEndChar = getChar(b, sl::kPswdEndChar);
    l.PswdCharCount = wire::getI32(b, sl::kPswdCharCount);
    l.PswdTimeOut = wire::getI32(b, sl::kPswdTimeOut);
    l.DateFlags = wire::getI32(b, sl::kDateFlags);
    l.HearActsFile = file(sl::kHearActsFile);
    l.NavigateFile = file(sl::kNavigateFile);
    l.BoxEmptyFile = file(sl::kBoxEmptyFile);
    l.EndListFile = file(sl::kEndListFile);
    l.AudioFile = file(sl::kAudioFile);
    l.AudioEnabled = wire::getU8(b, sl::kAudioEnabled);
    l.InputByCount = wire::getU8(b, sl::kInputByCount);
    l.InputEndChar = getChar(b, sl::kInputEndChar);
    l.InputCharCount = wire::getI32(b, sl::kInputCharCount);
    l.InputTimeOut = wire::getI32(b, sl::kInputTimeOut);
    l.InputEnabled = wire::getU8(b, sl::kInputEnabled);
    l.InputVar = fixedtext::read(b, sl::kInputVar, sl::kInputVarChars + 1);
    l.OneAction = oneAction;
    l.UseActionTable = wire::getU8(b, sl::kUseActionTable);
    // ActionCount is taken from the actions given, not from the stored field, so the result's
    // count always matches its table.
    l.ActionCount = static_cast<int32_t>(actions.size());
    l.Actions = std::move(actions);
    return l;
}

QByteArray packStoredLevel(const TMenuLevel& level, const MenuTree& tree) {
    QByteArray b = PackMenuLevel(level);
    // A level whose node is not in the tree is stored with index -1.
    wire::putI32(b, sl::kNodeIndex, tree.absoluteIndex(level.NodeId));
    // The single action is packed into its area inside the level record; PackAction only grows the
    // buffer if that area runs past its end.
    PackAction(level.OneAction, tree, b, sl::kOneAction);
    return b;
}

}  // namespace menu
