/*
 * Holds the constructor's block model: blocks in CmdArray, links in LinkArray, name slots in
 * VarNames and LabelNames, and a map from each block's identity to its index. Blocks are made new
 * from the block catalogue, built from a stored program, or re-created under an identity they had
 * before. SetLinkEnds writes each link into both the link and the blocks it joins. A slot is
 * numbered from 1 in the names it produces but kept 0-based in VarIndex, and a cleared slot stays
 * in its list so it can be reused first.
 */
#include "flowchart/diagram.h"

#include <algorithm>

#include "flowchart/block_catalogue.h"
#include "flowchart/diagram_check.h"
#include "program/opcode.h"

namespace flowchart {

namespace {

const QString kVarPrefix = QStringLiteral("Var");
const QString kLabelPrefix = QStringLiteral("Label");

// The match ignores case, so "var3" counts as taken by "Var3".
bool nameInUse(const QStringList& names, const QString& name) {
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Gives the 1-based number of the first empty slot at index `from` or later, or -1. Passing a slot
// number n as `from` starts just past slot n. For example, with {"Var1","",""}, findFree gives 2
// and findFree(names, 2) gives 3.
int findFree(const QStringList& names, int from = 0) {
    for (int i = from; i < names.size(); ++i) {
        if (names[i].isEmpty()) {
            return i + 1;
        }
    }
    return -1;
}

}  // namespace

bool TCommand::isFork() const {
    return Opcode == opIfEqual;
}

bool TCommand::isJoin() const {
    return Opcode == opEndIf;
}

// With withStart it builds the smallest program: block 0, block 1 and link 0 joining them on the
// main branch. Identities restart from 0.
void Diagram::ClearConstructor(bool withStart) {
    CmdArray.clear();
    LinkArray.clear();
    VarNames.clear();
    LabelNames.clear();
    NextCommandId = 0;
    idIndex_.clear();
    if (withStart) {
        CreateCommand(opBegin);
        CreateCommand(opEnd);
        CreateLink(0, 1, brMain, -1);
    }
}

// The only place that hands out new identities, so identities only grow. kLastId is never given
// out; IdOverflow is thrown instead. The returned reference lasts only until CmdArray grows again.
TCommand& Diagram::appendBlock(int32_t opcode, const char* overflowMessage) {
    if (NextCommandId == kLastId) {
        throw IdOverflow(overflowMessage);
    }
    TCommand cmd;
    cmd.Opcode = opcode;
    cmd.UniqueId = NextCommandId++;
    idIndex_.insert(cmd.UniqueId, static_cast<int>(CmdArray.size()));
    CmdArray.push_back(cmd);
    return CmdArray.back();
}

// Labels take their names from LabelNames; every other block takes them from VarNames.
QStringList& Diagram::slotsFor(const TCommand& cmd) {
    return cmd.Opcode == opLabel ? LabelNames : VarNames;
}

// With loaded set, the values are left for the caller and the loaded hint is used. An opcode not
// in the catalogue gets only the unknown-block size.
void Diagram::fillFromCatalogue(TCommand& cmd, bool loaded) {
    const BlockType* type = findBlockType(cmd.Opcode);
    if (!type) {
        cmd.Width = cmd.Height = kUnknownBlockSize;
        return;
    }
    cmd.Caption = type->caption;
    cmd.Picture = type->picture;
    cmd.ParamCount = type->paramCount;
    cmd.Width = type->width;
    cmd.Height = type->height;
    for (int r = 0; r < type->paramCount; ++r) {
        const ParamSpec& rowDef = type->params[r];
        TParam& p = cmd.Params[r];
        p.Name = rowDef.name;
        p.Hint = loaded ? rowDef.loadedHint : rowDef.hint;
        if (!loaded) {
            p.Value = rowDef.newValue;
        }
    }
}

// Takes a new identity and the catalogue defaults. A fork gets the new-fork layout and a width
// derived from it. Each row that defines a name reserves a fresh slot and shows the slot's name.
// Block 0 is placed at 100,100.
int Diagram::CreateCommand(int32_t opcode, int32_t label) {
    TCommand& cmd = appendBlock(opcode, "Переполнение уник. ID команды (код 1)!");
    const int index = static_cast<int>(CmdArray.size()) - 1;
    fillFromCatalogue(cmd, false);
    if (cmd.isFork()) {
        cmd.Layout = kNewForkLayout;
        cmd.Width = forkWidth(cmd.Layout);
    }
    const BlockType* type = findBlockType(opcode);
    for (int r = 0; type && r < type->paramCount; ++r) {
        if (type->params[r].defines == Defines::Nothing) {
            continue;
        }
        const bool isLabel = type->params[r].defines == Defines::Label;
        const int n = isLabel ? NewConstructorLabel() : NewVariable();
        TParam& p = CmdArray[index].Params[r];
        p.VarIndex = n - 1;
        p.Value = (isLabel ? LabelNames : VarNames)[n - 1];
    }
    if (opcode == opGoto) {
        TCommand& go = CmdArray[index];
        // PairIndex takes `label` even when it is no valid block, for example -1. The label's
        // current name is copied only for a valid block.
        go.PairIndex = label;
        if (validBlock(label)) {
            go.Params[0].Value = CmdArray[label].Params[0].Value;
        }
    }
    if (index == 0) {
        CmdArray[0].Left = 100;
        CmdArray[0].Top = 100;
    }
    return index;
}

// Takes the stored links and indices as they are, so the caller must add commands in stored order.
// A defining row with text reserves a slot and then writes the stored name over the generated one,
// so a loaded name need not match its slot number. An empty defining row takes no slot.
int Diagram::AddStoredCommand(const TStoredCommand& s) {
    TCommand& cmd = appendBlock(s.Opcode, "Переполнение уник. ID команды (код 2)!");
    const int index = static_cast<int>(CmdArray.size()) - 1;
    cmd.InLink = s.InLink;
    cmd.InLink2 = s.InLink2;
    cmd.OutLink = s.OutLink;
    cmd.NextIndex = s.NextIndex;
    cmd.YesIndex = s.YesIndex;
    cmd.NoIndex = s.NoIndex;
    cmd.PairIndex = s.PairIndex;
    cmd.Layout = s.BranchLayout;
    fillFromCatalogue(cmd, true);
    if (cmd.isFork()) {
        cmd.Width = forkWidth(cmd.Layout);
    }
    const BlockType* type = findBlockType(s.Opcode);
    for (int r = 0; type && r < type->paramCount; ++r) {
        TParam& p = CmdArray[index].Params[r];
        p.Value = s.paramText(r + 1);
        if (type->params[r].defines != Defines::Nothing && !p.Value.isEmpty()) {
            QStringList& names = slotsFor(CmdArray[index]);
            const int n = reserveSlot(names, s.Opcode == opLabel ? kLabelPrefix : kVarPrefix);
            names[n - 1] = p.Value;
            p.VarIndex = n - 1;
        }
    }
    if (index == 0) {
        CmdArray[0].Left = 100;
        CmdArray[0].Top = 100;
    }
    return index;
}

// Returns -1 and changes nothing when the identity is kLastId or already in use. NextCommandId is
// left as it is. Links, values and name slots are left for the caller to set.
int Diagram::RestoreCommand(int32_t opcode, uint32_t id) {
    if (id == kLastId || idIndex_.contains(id)) {
        return -1;
    }
    TCommand cmd;
    cmd.Opcode = opcode;
    cmd.UniqueId = id;
    fillFromCatalogue(cmd, false);
    if (cmd.isFork()) {
        cmd.Layout = kNewForkLayout;
        cmd.Width = forkWidth(cmd.Layout);
    }
    const int index = blockCount();
    idIndex_.insert(id, index);
    CmdArray.push_back(std::move(cmd));
    return index;
}

// The new link's index is its position in LinkArray.
int Diagram::CreateLink(int32_t from, int32_t to, TBranch branch, int32_t branchLink) {
    const int j = static_cast<int>(LinkArray.size());
    LinkArray.push_back(TCommandLink{from, to, branchLink});
    SetLinkEnds(j, from, branch, to);
    return j;
}

// For a fork, the no branch goes to NextIndex and NoIndex, and NextIndex then holds the link's
// index. Any other branch of a fork goes to OutLink and YesIndex. A plain block's NextIndex holds
// the target block's index.
void Diagram::SetLinkEnds(int32_t link, int32_t from, TBranch branch, int32_t to) {
    TCommandLink& l = LinkArray[link];
    l.FromIndex = from;
    l.ToIndex = to;
    TCommand& source = CmdArray[from];
    if (source.isFork()) {
        if (branch == brNo) {
            source.NextIndex = link;
            source.NoIndex = to;
        } else {
            source.OutLink = link;
            source.YesIndex = to;
        }
        l.BranchLink = link;
    } else {
        source.NextIndex = to;
        source.OutLink = link;
    }
    TCommand& target = CmdArray[to];
    // A join takes the no branch on its second input. Every other link lands on InLink and
    // replaces what was there.
    if (target.isJoin() && branch == brNo) {
        target.InLink2 = link;
    } else {
        target.InLink = link;
    }
}

// Leaves the blocks untouched; their link fields come from the stored commands.
int Diagram::AddStoredLink(const TStoredLink& s) {
    LinkArray.push_back(TCommandLink{s.FromIndex, s.ToIndex, s.BranchLink});
    return static_cast<int>(LinkArray.size()) - 1;
}

int Diagram::FindCommandById(uint32_t id) const {
    return idIndex_.value(id, -1);
}

// For use after the blocks from `from` onward have shifted. It drops the identities in `gone` and
// re-enters every block from `from` on. A negative `from` rescans every block.
void Diagram::reindexIds(const std::vector<uint32_t>& gone, int from) {
    for (uint32_t id : gone) {
        idIndex_.remove(id);
    }
    for (int i = std::max(from, 0); i < blockCount(); ++i) {
        idIndex_.insert(CmdArray[i].UniqueId, i);
    }
}

// For example, a loaded {"Var1","","Var2"}: slot 2 would be "Var2", which is already used, and no
// empty slot follows it. So the list grows to 4, and slot 4 is named "Var4" and returned.
int Diagram::reserveSlot(QStringList& names, const QString& prefix) {
    // The slot number is part of the name; skip numbers whose name a loaded program
    // already uses in another slot.
    int n = findFree(names);
    for (;;) {
        if (n < 0) {
            names.append(QString());
            n = static_cast<int>(names.size());
        }
        const QString name = prefix + QString::number(n);
        if (!nameInUse(names, name)) {
            names[n - 1] = name;
            return n;
        }
        n = findFree(names, n);
    }
}

int Diagram::NewVariable() {
    return reserveSlot(VarNames, kVarPrefix);
}

int Diagram::FindFreeVariable() const {
    return findFree(VarNames);
}

int Diagram::NewConstructorLabel() {
    return reserveSlot(LabelNames, kLabelPrefix);
}

int Diagram::FindFreeLabel() const {
    return findFree(LabelNames);
}

// The value is cut to kParamMaxChars. On a defining row, an empty value frees the slot, and a
// value with no slot reserves one. The slot then takes the value, so renaming a variable renames
// its slot.
void Diagram::setParamValue(int block, int row, const QString& value) {
    TCommand& cmd = CmdArray[block];
    TParam& p = cmd.Params[row];
    p.Value = value.left(kParamMaxChars);
    const BlockType* type = findBlockType(cmd.Opcode);
    if (!type || type->params[row].defines == Defines::Nothing) {
        return;
    }
    QStringList& names = slotsFor(cmd);
    if (p.Value.isEmpty()) {
        if (p.VarIndex >= 0 && p.VarIndex < names.size()) {
            names[p.VarIndex].clear();
        }
        p.VarIndex = -1;
        return;
    }
    if (p.VarIndex < 0 || p.VarIndex >= names.size()) {
        p.VarIndex = reserveSlot(names, cmd.Opcode == opLabel ? kLabelPrefix : kVarPrefix) - 1;
    }
    names[p.VarIndex] = p.Value;
}

// A defining row that must move frees its current slot. It takes `want` only when that slot is
// empty or lies past the list's end, and the list is grown to reach it. Otherwise setParamValue
// reserves a fresh slot. For example, want 1 with {"Var1"} grows the list to two entries and
// writes into slot 1.
void Diagram::restoreParams(int block, const std::array<QString, 4>& values,
                            const std::array<int32_t, 4>& nameSlots) {
    const BlockType* type = findBlockType(CmdArray[block].Opcode);
    for (int row = 0; row < 4; ++row) {
        const bool defines =
            type && row < type->paramCount && type->params[row].defines != Defines::Nothing;
        TParam& p = CmdArray[block].Params[row];
        if (!defines) {
            p.Value = values[row].left(kParamMaxChars);
            continue;
        }
        QStringList& names = slotsFor(CmdArray[block]);
        const int want = nameSlots[row];
        if (p.VarIndex != want) {
            if (p.VarIndex >= 0 && p.VarIndex < names.size()) {
                names[p.VarIndex].clear();
            }
            p.VarIndex = -1;
            if (want >= 0 && !values[row].isEmpty() &&
                (want >= names.size() || names[want].isEmpty())) {
                while (names.size() <= want) {
                    names.append(QString());
                }
                p.VarIndex = want;
            }
        }
        setParamValue(block, row, values[row]);
    }
}

// The cleared entries stay as empty slots, so other slots keep their numbers.
void Diagram::freeNames(const TCommand& cmd) {
    QStringList& names = slotsFor(cmd);
    for (const TParam& p : cmd.Params) {
        if (p.VarIndex >= 0 && p.VarIndex < names.size()) {
            names[p.VarIndex].clear();
        }
    }
}

// Rows up to ParamCount carry their text, and the rest of the four are stored empty. Block and
// link indices are saved as they stand.
TStoredCommand Diagram::toStored(int block) const {
    const TCommand& c = CmdArray[block];
    TStoredCommand s = newStoredCommand(c.Opcode);
    s.ParamCount = c.ParamCount;
    for (int r = 0; r < 4; ++r) {
        s.setParamText(r + 1, r < c.ParamCount ? c.Params[r].Value : QString());
    }
    s.PairIndex = c.PairIndex;
    s.BranchLayout = c.Layout;
    s.InLink = c.InLink;
    s.InLink2 = c.InLink2;
    s.OutLink = c.OutLink;
    s.NextIndex = c.NextIndex;
    s.YesIndex = c.YesIndex;
    s.NoIndex = c.NoIndex;
    return s;
}

std::vector<TStoredCommand> Diagram::storedCommands() const {
    std::vector<TStoredCommand> out;
    out.reserve(CmdArray.size());
    for (int i = 0; i < blockCount(); ++i) {
        out.push_back(toStored(i));
    }
    return out;
}

std::vector<TStoredLink> Diagram::storedLinks() const {
    std::vector<TStoredLink> out;
    out.reserve(LinkArray.size());
    for (const TCommandLink& l : LinkArray) {
        out.push_back(TStoredLink{l.FromIndex, l.ToIndex, l.BranchLink});
    }
    return out;
}

// On failure it returns checkStored's text and leaves this diagram as it was. On success it swaps
// in the freshly built one, with identities renumbered from 0 in load order, and returns an empty
// string.
QString Diagram::loadStored(const std::vector<TStoredCommand>& commands,
                            const std::vector<TStoredLink>& links) {
    if (QString error = checkStored(commands, links); !error.isEmpty()) {
        return error;
    }
    Diagram fresh;
    for (const TStoredCommand& s : commands) {
        fresh.AddStoredCommand(s);
    }
    for (const TStoredLink& l : links) {
        fresh.AddStoredLink(l);
    }
    *this = std::move(fresh);
    return {};
}

}  // namespace flowchart
