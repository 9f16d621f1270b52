/*
 * Copies the selected blocks of a diagram into a flat list of ClipData items, pastes copies of
 * that list back at a connector, moves the original blocks of a cut, and works out where the
 * pop-up's insert commands place blocks. Items point to one another by index (NextItem, YesItem,
 * NoItem, PairIndex); the top-level items form a chain that starts at item 0. Recorder builds that
 * list by walking the main chain from block 0. Paster splices a new block for each item, recursing
 * into fork branches, and only once every block exists does it rename variable references and
 * re-bind jumps from the maps it filled while copying values. renameReferences rewrites the %name%
 * references inside parameter text.
 */
#include "flowchart/clipboard.h"

#include <QHash>
#include <QSet>

#include "flowchart/block_catalogue.h"
#include "flowchart/edits.h"
#include "flowchart/param_editing.h"
#include "program/opcode.h"

namespace flowchart {

namespace {

// The variable of the menu-tree compiler's login input keeps its name in copies.
const QString kCompilerLoginVar = QStringLiteral("@VarLogin");

// The block a link starts from, or -1 when the link is not valid.
int sourceOf(const Diagram& d, int32_t link) {
    return d.validLink(link) ? d.LinkArray[link].FromIndex : -1;
}

// Index of the block with this id only when that block is a label; kNoBlock, an unknown id or a
// block of another type give -1.
int labelBlock(const Diagram& d, uint32_t id) {
    const int k = id == kNoBlock ? -1 : d.FindCommandById(id);
    return k >= 0 && d.CmdArray[k].Opcode == opLabel ? k : -1;
}

// The row of a block type that defines a variable or label, -1 when none.
int definingRow(int32_t opcode) {
    // The first row whose catalogue entry defines something; an opcode missing from the catalogue
    // gives -1.
    const BlockType* type = findBlockType(opcode);
    for (int r = 0; type && r < type->paramCount; ++r) {
        if (type->params[r].defines != Defines::Nothing) {
            return r;
        }
    }
    return -1;
}

// Appends items to the clip in walk order and chains each top-level item to the one before it
// through topLast_. The first item appended is always top-level, so item 0 heads the chain that
// MoveCommands follows.
class Recorder {
public:
    Recorder(const Diagram& d, ClipData& clip) : d_(d), clip_(clip) {}

    // The chain from block `start` to the end block or to the join that ends its branch.
    void walk(int start) {
        // The guard caps the steps at the block count, so a cycle in the NextIndex links cannot
        // loop forever.
        int guard = d_.blockCount();
        for (int k = start; d_.validBlock(k) && guard-- > 0;) {
            const TCommand& c = d_.CmdArray[k];
            // A join ends the branch being walked; the caller resumes after the fork's join.
            if (c.Opcode == opEnd || c.isJoin()) {
                return;
            }
            if (c.isFork()) {
                // A selected fork is recorded with everything in it, selected or not. For an
                // unselected fork only the selected blocks inside its branches are recorded, and
                // they join the same top-level chain as blocks outside the fork.
                if (c.Selected) {
                    const auto [fork, join] = recordWhole(k);
                    linkTop(fork, join);
                } else {
                    walk(c.YesIndex);
                    walk(c.NoIndex);
                }
                // Skips past the fork's join, whichever branch was taken.
                k = d_.CmdArray[c.PairIndex].NextIndex;
                continue;
            }
            // Begin is never recorded even when selected; end never gets here because the walk
            // stops at it.
            if (c.Selected && c.Opcode != opBegin) {
                const int item = append(k);
                linkTop(item, item);
            }
            k = c.NextIndex;
        }
    }

private:
    int append(int block) {
        const TCommand& c = d_.CmdArray[block];
        TMyCMD it;
        it.Opcode = c.Opcode;
        // All four value slots are copied whatever the block's own parameter count is.
        for (int r = 0; r < 4; ++r) {
            it.Values[r] = c.Params[r].Value;
        }
        it.SourceId = c.UniqueId;
        // A jump remembers its label's id only when its pair is a valid block that is a label;
        // otherwise LabelId keeps its default.
        if (c.Opcode == opGoto &&
            labelBlock(d_, d_.validBlock(c.PairIndex) ? d_.CmdArray[c.PairIndex].UniqueId
                                                      : kNoBlock) >= 0) {
            it.LabelId = d_.CmdArray[c.PairIndex].UniqueId;
        }
        // PrevItem names the item appended just before, which is the chain predecessor only for
        // top-level items appended in a row.
        it.PrevItem = static_cast<int32_t>(clip_.ClipCommands.size()) - 1;
        clip_.ClipCommands.push_back(it);
        return static_cast<int>(clip_.ClipCommands.size()) - 1;
    }

    void linkTop(int first, int last) {
        if (topLast_ >= 0) {
            clip_.ClipCommands[topLast_].NextItem = first;
        }
        topLast_ = last;
    }

    // A fork with everything it holds: its item, the items of its yes and no branches, its
    // join item. Returns the fork's and the join's items.
    std::pair<int, int> recordWhole(int fork) {
        const int forkItem = append(fork);
        const int join = d_.CmdArray[fork].PairIndex;
        std::array<int, 2> first{-1, -1};
        std::array<int, 2> last{-1, -1};
        for (int side = 0; side < 2; ++side) {
            const TCommand& f = d_.CmdArray[fork];
            int guard = d_.blockCount();
            for (int k = side == 0 ? f.YesIndex : f.NoIndex;
                 d_.validBlock(k) && k != join && guard-- > 0;) {
                const TCommand& c = d_.CmdArray[k];
                int head = 0;
                int tail = 0;
                if (c.isFork()) {
                    std::tie(head, tail) = recordWhole(k);
                    // A nested fork is recorded whole, and this branch carries on after its join.
                    k = d_.CmdArray[c.PairIndex].NextIndex;
                } else {
                    head = tail = append(k);
                    k = c.NextIndex;
                }
                if (last[side] >= 0) {
                    clip_.ClipCommands[last[side]].NextItem = head;
                } else {
                    first[side] = head;
                }
                last[side] = tail;
            }
        }
        const int joinItem = append(join);
        TMyCMD& f = clip_.ClipCommands[forkItem];
        f.PairIndex = joinItem;
        f.YesItem = first[0] >= 0 ? first[0] : joinItem;
        f.NoItem = first[1] >= 0 ? first[1] : joinItem;
        for (int tail : last) {
            if (tail >= 0) {
                clip_.ClipCommands[tail].NextItem = joinItem;
            }
        }
        return {forkItem, joinItem};
    }

    const Diagram& d_;
    ClipData& clip_;
    int topLast_ = -1;
};

// Builds the copies for one paste; made_ and madeFrom_ keep the new blocks' ids and the items they
// came from, index for index, for the renaming pass.
class Paster {
public:
    Paster(Diagram& d, const ClipData& clip, bool here)
        : d_(d), items_(clip.ClipCommands), here_(here) {}

    std::vector<uint32_t> run(int block, TBranch branch) {
        pasteAt(block, 0, branch);
        fixNames();
        return made_;
    }

private:
    bool validItem(int k) const { return k >= 0 && k < static_cast<int>(items_.size()); }
    bool joinItem(int k) const { return items_[k].Opcode == opEndIf; }

    // Splices the chain that starts at item `first` after `block`, stopping at a join item (the
    // end of a recorded branch) or an invalid index. On a fork's no branch the splice starts from
    // the link in NextIndex; everywhere else it starts from the block's OutLink.
    void pasteAt(int block, int first, TBranch branch) {
        if (!validItem(first) || joinItem(first)) {
            return;
        }
        const TCommand& a = d_.CmdArray[block];
        int32_t link = a.isFork() && branch == brNo ? a.NextIndex : a.OutLink;
        int guard = static_cast<int>(items_.size());
        for (int k = first; validItem(k) && !joinItem(k) && guard-- > 0;) {
            // Stops quietly once there is no valid link left to splice on.
            if (!d_.validLink(link)) {
                return;
            }
            const TMyCMD& it = items_[k];
            if (it.Opcode == opIfEqual) {
                const int fork = d_.CreateCommand(opIfEqual);
                const int join = d_.CreateCommand(opEndIf);
                // The fork and join go in together on the one link; their branches are filled by
                // the recursive calls below.
                spliceBlock(d_, link, fork, join);
                copyValues(fork, it);
                note(fork, k);
                // Blocks are only added while pasting, so indexes stay put.
                pasteAt(fork, it.YesItem, brYes);
                pasteAt(fork, it.NoItem, brNo);
                // Carries on after the new join, with the item that follows the recorded join.
                link = d_.CmdArray[join].OutLink;
                k = validItem(it.PairIndex) ? items_[it.PairIndex].NextItem : -1;
            } else {
                const int n = d_.CreateCommand(it.Opcode);
                spliceBlock(d_, link, n);
                copyValues(n, it);
                note(n, k);
                // Each new block's outgoing link becomes the next splice point, so the copies keep
                // the recorded order.
                link = d_.CmdArray[n].OutLink;
                k = it.NextItem;
            }
        }
    }

    // The values of the recorded block, except the row that defines a name: the copy keeps
    // the new name it was made with, and references to the old one are renamed afterwards.
    void copyValues(int n, const TMyCMD& it) {
        const int defining = definingRow(it.Opcode);
        for (int r = 0; r < d_.CmdArray[n].ParamCount; ++r) {
            if (r != defining) {
                d_.setParamValue(n, r, it.Values[r]);
            }
        }
        if (defining < 0) {
            return;
        }
        const QString& old = it.Values[defining];
        // Labels are mapped from the recorded block's id to the copy's id. Variables are mapped
        // from the case-folded old name to the name the new block was created with; an empty name
        // and the compiler's login variable get no mapping, so references to them are left as they
        // are.
        if (it.Opcode == opLabel) {
            labels_.insert(it.SourceId, d_.CmdArray[n].UniqueId);
        } else if (!old.isEmpty() && old != kCompilerLoginVar) {
            vars_.insert(old.toCaseFolded(), d_.CmdArray[n].Params[defining].Value);
        }
    }

    void note(int n, int item) {
        made_.push_back(d_.CmdArray[n].UniqueId);
        madeFrom_.push_back(item);
    }

    // An empty string when the name has no mapping, which callers treat as "keep the old name".
    QString newVarName(const QString& old) const { return vars_.value(old.toCaseFolded()); }

    // References inside the copies follow the copies' new names; jumps follow copied labels.
    void fixNames() {
        // Runs only after every block has been pasted, so a reference can follow a variable
        // defined by a copy placed later in the list.
        const auto rename = [this](const QString& name) { return newVarName(name); };
        for (size_t m = 0; m < made_.size(); ++m) {
            const int n = d_.FindCommandById(made_[m]);
            const TMyCMD& it = items_[madeFrom_[m]];
            const int32_t op = d_.CmdArray[n].Opcode;
            for (int r = 0; r < d_.CmdArray[n].ParamCount; ++r) {
                const QString value = d_.CmdArray[n].Params[r].Value;
                const RowEditor editor = rowEditor(op, r);
                // A variable-list row is replaced whole when its name is mapped. Login-list rows
                // and rows with the insert-variable menu have each %name% inside them rewritten,
                // and dial blocks ignore blanks inside those names.
                if (editor.kind == EditorKind::VariableList) {
                    const QString renamed = newVarName(value);
                    if (!renamed.isEmpty()) {
                        d_.setParamValue(n, r, renamed);
                    }
                } else if (editor.kind == EditorKind::LoginList ||
                           editor.menu == LineMenu::InsertVariable) {
                    d_.setParamValue(n, r, renameReferences(value, rename, op == opDial));
                }
            }
            if (op == opGoto) {
                bindJump(n, it);
            }
        }
    }

    // A jump binds first to a label copied in the same paste, then, when pasting into the diagram
    // it was recorded from, to its original label (-1 if that label is gone), and otherwise to the
    // first label here with the same name. When nothing matches, or the jump's name is empty, it
    // stays unbound at -1.
    void bindJump(int n, const TMyCMD& it) {
        TCommand& go = d_.CmdArray[n];
        if (it.LabelId != kNoBlock && labels_.contains(it.LabelId)) {
            const int label = d_.FindCommandById(labels_.value(it.LabelId));
            go.PairIndex = label;
            // The jump takes the copied label's name as well as its index.
            go.Params[0].Value = d_.CmdArray[label].Params[0].Value;
            return;
        }
        if (here_) {
            go.PairIndex = labelBlock(d_, it.LabelId);
            return;
        }
        // From another diagram: the label of the same name here, if there is one.
        go.PairIndex = -1;
        for (int k = 0; k < d_.blockCount() && !go.Params[0].Value.isEmpty(); ++k) {
            if (d_.CmdArray[k].Opcode == opLabel &&
                d_.CmdArray[k].Params[0].Value == go.Params[0].Value) {
                go.PairIndex = k;
                break;
            }
        }
    }

    Diagram& d_;
    const std::vector<TMyCMD>& items_;
    const bool here_;
    std::vector<uint32_t> made_;
    std::vector<int> madeFrom_;
    QHash<QString, QString> vars_;      // case-folded old name -> the copy's name
    QHash<uint32_t, uint32_t> labels_;  // recorded label -> its copy
};

}  // namespace

// Walking starts at block 0; an empty diagram gives a clip that carries only its mode and origin.
ClipData CopyCommands(const Diagram& d, ClipMode mode, const QString& origin) {
    ClipData clip;
    clip.mode = mode;
    clip.origin = origin;
    if (!d.CmdArray.empty()) {
        Recorder(d, clip).walk(0);
    }
    return clip;
}

// Returns the new blocks' ids in creation order, or none when the block is invalid or the clip
// holds no items.
std::vector<uint32_t> PasteCommands(Diagram& d, const ClipData& clip, int block, TBranch branch,
                                    bool here) {
    if (!d.validBlock(block) || !clip.holdsItems()) {
        return {};
    }
    return Paster(d, clip, here).run(block, branch);
}

std::vector<uint32_t> MoveCommands(Diagram& d, const ClipData& clip, int block, TBranch branch,
                                   const std::function<void(int index)>& beforeMove) {
    if (!d.validBlock(block) || !clip.holdsItems()) {
        return {};
    }
    const std::vector<TMyCMD>& items = clip.ClipCommands;
    const uint32_t place = d.CmdArray[block].UniqueId;
    // Nothing moves when the target block is itself one of the cut blocks.
    for (const TMyCMD& it : items) {
        if (it.SourceId == place) {
            return {};
        }
    }
    // The top-level items, in chain order, that still name a block of their type.
    std::vector<uint32_t> ids;
    int guard = static_cast<int>(items.size());
    // Follows the top-level chain from item 0, jumping over a fork's contents to whatever follows
    // its join item, and stops at a join item.
    for (int k = 0; k >= 0 && k < static_cast<int>(items.size()) && guard-- > 0;) {
        const TMyCMD& it = items[k];
        if (it.Opcode == opEndIf) {
            break;
        }
        const int b = d.FindCommandById(it.SourceId);
        // Items whose block is gone, or whose id now names a block of another type, are skipped.
        if (b >= 0 && d.CmdArray[b].Opcode == it.Opcode) {
            // When withinFork holds for the target and a cut block, the whole move is refused.
            if (withinFork(d, block, b)) {
                return {};
            }
            ids.push_back(it.SourceId);
        }
        const bool fork = it.Opcode == opIfEqual && it.PairIndex >= 0 &&
                          it.PairIndex < static_cast<int>(items.size());
        k = fork ? items[it.PairIndex].NextItem : it.NextItem;
    }
    // A cut block that an undo has put inside another cut fork since the cut goes with that
    // fork, once, and stays where the fork holds it.
    QSet<int> forks;
    for (uint32_t id : ids) {
        const int b = d.FindCommandById(id);
        if (d.CmdArray[b].isFork()) {
            forks.insert(b);
        }
    }
    // Drops every block that has any enclosing fork also being moved; the step count bounds the
    // climb through enclosing forks.
    std::erase_if(ids, [&](uint32_t id) {
        int steps = d.blockCount();
        for (int k = enclosingFork(d, d.FindCommandById(id)); k >= 0 && steps-- > 0;
             k = enclosingFork(d, k)) {
            if (forks.contains(k)) {
                return true;
            }
        }
        return false;
    });
    std::vector<uint32_t> moved;
    int target = block;
    // Each block moved goes after the previous one on the main branch, and after a fork the next
    // one follows that fork's join. A block canMoveBlock refuses is skipped and leaves the target
    // where it was; beforeMove sees each block just before it moves.
    for (uint32_t id : ids) {
        const int b = d.FindCommandById(id);
        if (!canMoveBlock(d, b, target, branch)) {
            continue;
        }
        if (beforeMove) {
            beforeMove(b);
        }
        moveBlock(d, b, target, branch);
        moved.push_back(id);
        target = d.CmdArray[b].isFork() ? d.CmdArray[b].PairIndex : b;
        branch = brMain;
    }
    return moved;
}

// Turns an insert command on `block` into the block and branch to paste after, or nothing when the
// command does not fit that block.
std::optional<PasteTarget> insertTarget(const Diagram& d, int block, InsertCommand command) {
    if (!d.validBlock(block)) {
        return std::nullopt;
    }
    const TCommand& c = d.CmdArray[block];
    switch (command) {
        case InsertCommand::Below:
            // Below a fork there is no single branch to paste on, and nothing goes below end.
            if (c.isFork() || c.Opcode == opEnd) {
                return std::nullopt;
            }
            return PasteTarget{block, brMain};
        case InsertCommand::BelowYes:
        case InsertCommand::BelowNo:
            if (!c.isFork()) {
                return std::nullopt;
            }
            return PasteTarget{block, command == InsertCommand::BelowYes ? brYes : brNo};
        case InsertCommand::Above: {
            // Above a block means after its predecessor. When that is a fork, the branch depends
            // on whether the fork's OutLink is this block's incoming link (yes) or not (no).
            const int before = sourceOf(d, c.InLink);
            if (c.isJoin() || before < 0) {
                return std::nullopt;
            }
            if (d.CmdArray[before].isFork()) {
                return PasteTarget{before, d.CmdArray[before].OutLink == c.InLink ? brYes : brNo};
            }
            return PasteTarget{before, brMain};
        }
        case InsertCommand::AboveYes:
        case InsertCommand::AboveNo: {
            if (!c.isJoin()) {
                return std::nullopt;
            }
            const bool yes = command == InsertCommand::AboveYes;
            // The last block of the chosen branch is the source of the join's matching incoming
            // link; for an empty branch that source is the fork itself, so the paste lands at the
            // start of that branch.
            const int last = sourceOf(d, yes ? c.InLink : c.InLink2);
            if (last < 0) {
                return std::nullopt;
            }
            return PasteTarget{last, yes ? brYes : brNo};
        }
    }
    return std::nullopt;
}

// A join offers only the above-branch items and a fork only the below-branch items; every other
// block offers both plain items.
InsertItems insertItems(const Diagram& d, int block) {
    InsertItems items;
    if (!d.validBlock(block)) {
        return items;
    }
    const TCommand& c = d.CmdArray[block];
    items.abovePlain = !c.isJoin();
    items.aboveBranches = c.isJoin();
    items.belowPlain = !c.isFork();
    items.belowBranches = c.isFork();
    return items;
}

// Copies the text, replacing each %name% whose name has a mapping, so "a %X% b" with X mapped to Y
// becomes "a %Y% b". Unmapped names, empty ones as in "%%", and a trailing unmatched % are kept as
// written. With ignoreBlanks the spaces are removed only from the lookup key, and an unmapped name
// keeps its spaces.
QString renameReferences(const QString& text, const std::function<QString(const QString&)>& newName,
                         bool ignoreBlanks) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += text.mid(i);  // no reference, or one left open
            break;
        }
        out += text.mid(i, open - i + 1);
        const QString name = text.mid(open + 1, close - open - 1);
        QString key = name;
        if (ignoreBlanks) {
            key.remove(QLatin1Char(' '));
        }
        const QString renamed = key.isEmpty() ? QString() : newName(key);
        out += renamed.isEmpty() ? name : renamed;
        out += QLatin1Char('%');
        i = close + 1;
    }
    return out;
}

}  // namespace flowchart
