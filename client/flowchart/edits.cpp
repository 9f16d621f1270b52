/*
 * Edits the block and connector arrays of a Diagram in place. Inserting splices a new block, or a
 * fork with its join, into an existing connector. Moving re-points three connectors. Deleting
 * takes blocks out of both arrays and renumbers every stored block and connector index. A fork is
 * deleted by first emptying both branches one block at a time, finding the fork again by UniqueId
 * after each removal, and then unlinking fork and join together in delitem. Fork widths go through
 * ResizeIfEqual: inserting widens the enclosing forks and removing fits them. A fork's NextIndex
 * holds its no-branch connector rather than a block, and every renumbering step respects that.
 */
#include "flowchart/edits.h"

#include <algorithm>

#include "flowchart/block_catalogue.h"
#include "flowchart/layout.h"
#include "program/opcode.h"

namespace flowchart {

namespace {

// Gives the side of `from` that connector `link` leaves on. A fork stores its no connector in
// NextIndex, so a match there means brNo and any other connector means brYes. A non-fork has one
// exit, brMain.
TBranch branchLeaving(const Diagram& d, int32_t from, int32_t link) {
    const TCommand& s = d.CmdArray[from];
    if (!s.isFork()) {
        return brMain;
    }
    return s.NextIndex == link ? brNo : brYes;
}

// Gives the side of join `to` that connector `link` enters on. InLink2 is the no entry and any
// other connector is the yes entry. A non-join has one entry, brMain.
TBranch branchEntering(const Diagram& d, int32_t to, int32_t link) {
    const TCommand& t = d.CmdArray[to];
    if (!t.isJoin()) {
        return brMain;
    }
    return t.InLink2 == link ? brNo : brYes;
}

// Index shift for each old index: how many removed entries lie below it.
std::vector<int32_t> shifts(int32_t size, const std::vector<int32_t>& removed) {
    // The table has one entry past the end, so an index equal to size still maps. Example: size 5
    // with removed {1, 3} gives below = [0,0,1,1,2,2], so old index 4 becomes 2. A repeated
    // removed index sets gone only once and is counted once.
    std::vector<int32_t> below(size + 1, 0);
    std::vector<bool> gone(size, false);
    for (int32_t r : removed) {
        gone[r] = true;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < size; ++i) {
        below[i] = count;
        if (gone[i]) {
            ++count;
        }
    }
    below[size] = count;
    return below;
}

// Negative values such as -1 pass through unchanged, as does anything outside the table. A removed
// index itself maps to the slot of the next survivor.
int32_t renumber(int32_t value, const std::vector<int32_t>& below) {
    if (value < 0 || value >= static_cast<int32_t>(below.size())) {
        return value;
    }
    return value - below[value];
}

// The fork whose branch connector `h` is gets the width of what the branch now holds:
// widened (never narrowed) after something wide came in, fitted after something left.
void resizeAround(Diagram& d, int32_t h, bool fit) {
    // With no enclosing fork, h is not a valid connector and nothing is resized.
    if (!d.validLink(h)) {
        return;
    }
    const int32_t parent = d.LinkArray[h].FromIndex;
    // The branch connector starts the yes branch when it is the fork's OutLink, otherwise the no
    // branch. ResizeIfEqual with fit true sets that branch to exactly what it needs; with false it
    // only grows it. In both cases it carries on outward.
    ResizeIfEqual(d, parent, d.CmdArray[parent].OutLink == h ? brYes : brNo, fit);
}

void widenAround(Diagram& d, int32_t h) {
    resizeAround(d, h, false);
}

void fitAround(Diagram& d, int32_t h) {
    resizeAround(d, h, true);
}

// Unlinks block `i` (a fork with its join, both branches already empty) and closes the
// gaps; returns the shift table of connector indices.
std::vector<int32_t> delitem(Diagram& d, int32_t i, EditResult& result) {
    // `c` is a reference into CmdArray and is only read before anything is erased.
    TCommand& c = d.CmdArray[i];
    const int32_t entering = c.InLink;
    int32_t next = 0;
    std::vector<int32_t> goneBlocks{i};
    std::vector<int32_t> goneLinks;
    if (c.isFork()) {
        const int32_t join = c.PairIndex;
        next = d.CmdArray[join].NextIndex;
        // Both branches are already empty here, so the fork's yes connector (OutLink) and no
        // connector (NextIndex) run straight to the join. The join's OutLink leaves the pair. The
        // connector entering the fork survives and is reused.
        goneLinks = {d.CmdArray[join].OutLink, c.OutLink, c.NextIndex};
        goneBlocks.push_back(join);
    } else {
        next = c.NextIndex;
        goneLinks = {c.OutLink};
    }
    for (int32_t b : goneBlocks) {
        // Names held by the removed blocks are released, and their identities recorded, before any
        // index moves.
        d.freeNames(d.CmdArray[b]);
        result.removed.push_back(d.CmdArray[b].UniqueId);
    }

    // The entering connector now leads to the block after the removed one.
    if (d.validLink(entering)) {
        TCommandLink& e = d.LinkArray[entering];
        TCommand& source = d.CmdArray[e.FromIndex];
        // The source keeps its side: a fork whose yes connector this was gets YesIndex, and one
        // whose no connector it was gets NoIndex.
        if (source.isFork()) {
            (source.OutLink == entering ? source.YesIndex : source.NoIndex) = next;
        } else {
            source.NextIndex = next;
        }
        e.ToIndex = next;
        if (d.validBlock(next)) {
            TCommand& n = d.CmdArray[next];
            // When `next` is a join, the removed block was the last one in a branch, and one of
            // the join's two entries was a removed connector. If that was not InLink it was
            // InLink2, so the surviving connector takes over whichever slot was freed.
            const bool wasInLink =
                std::find(goneLinks.begin(), goneLinks.end(), n.InLink) != goneLinks.end();
            if (n.isJoin() && !wasInLink) {
                n.InLink2 = entering;
            } else {
                n.InLink = entering;
            }
        }
    }
    // A jump to a removed label points nowhere.
    for (TCommand& cmd : d.CmdArray) {
        // This runs before erasing, while PairIndex still holds old indices that can be compared
        // with goneBlocks.
        if (cmd.Opcode == opGoto &&
            std::find(goneBlocks.begin(), goneBlocks.end(), cmd.PairIndex) != goneBlocks.end()) {
            cmd.PairIndex = -1;
        }
    }

    // Both shift tables are built from the sizes before erasing, because renumber expects old
    // indices.
    const auto blockShift = shifts(d.blockCount(), goneBlocks);
    const auto linkShift = shifts(d.linkCount(), goneLinks);
    std::vector<uint32_t> goneIds;
    for (int32_t b : goneBlocks) {
        goneIds.push_back(d.CmdArray[b].UniqueId);
    }
    // Taken out from the highest index down; only what follows them moves, so removing the
    // last blocks made (undoing a paste) costs little.
    std::sort(goneBlocks.begin(), goneBlocks.end(), std::greater<>());
    for (int32_t b : goneBlocks) {
        d.CmdArray.erase(d.CmdArray.begin() + b);
    }
    std::sort(goneLinks.begin(), goneLinks.end(), std::greater<>());
    for (int32_t l : goneLinks) {
        d.LinkArray.erase(d.LinkArray.begin() + l);
    }

    for (TCommand& cmd : d.CmdArray) {
        cmd.PairIndex = renumber(cmd.PairIndex, blockShift);
        cmd.YesIndex = renumber(cmd.YesIndex, blockShift);
        cmd.NoIndex = renumber(cmd.NoIndex, blockShift);
        // A fork's NextIndex is a connector index, so it shifts by the connector table; every
        // other block's NextIndex is a block index.
        cmd.NextIndex = renumber(cmd.NextIndex, cmd.isFork() ? linkShift : blockShift);
        cmd.InLink = renumber(cmd.InLink, linkShift);
        cmd.InLink2 = renumber(cmd.InLink2, linkShift);
        cmd.OutLink = renumber(cmd.OutLink, linkShift);
    }
    // Surviving connectors keep their ends and branch context; only their stored indices move,
    // through the same two tables.
    for (TCommandLink& l : d.LinkArray) {
        l.FromIndex = renumber(l.FromIndex, blockShift);
        l.ToIndex = renumber(l.ToIndex, blockShift);
        l.BranchLink = renumber(l.BranchLink, linkShift);
    }
    // After the descending sort, back() is the lowest removed block index.
    d.reindexIds(goneIds, goneBlocks.back());
    // The connector table is returned so the caller can map a connector index it saved before the
    // call.
    return linkShift;
}

void deleteCommand(Diagram& d, int32_t index, const RemoveHook& hook, EditResult& result) {
    if (!d.validBlock(index)) {
        return;
    }
    const int32_t op = d.CmdArray[index].Opcode;
    // The begin and end blocks are never removed; the call leaves the diagram unchanged.
    if (op == opBegin || op == opEnd) {
        return;
    }
    // A join stands for its fork: the whole pair is removed, and the hook is told the fork's
    // index.
    if (op == opEndIf) {
        index = d.CmdArray[index].PairIndex;
        if (!d.validBlock(index)) {
            return;
        }
    }
    // Only this top-level call gets the hook. Recursive calls for a fork's contents pass an empty
    // one, so the hook hears once per chosen block.
    if (hook) {
        hook(index);
    }
    if (!d.CmdArray[index].isFork()) {
        delitem(d, index, result);
        return;
    }
    // Empty both branches first, following the fork by its identity since every removal
    // renumbers the blocks after it.
    const uint32_t id = d.CmdArray[index].UniqueId;
    for (const bool yes : {true, false}) {
        for (;;) {
            const int32_t f = d.FindCommandById(id);
            const TCommand& fork = d.CmdArray[f];
            const int32_t first = yes ? fork.YesIndex : fork.NoIndex;
            // A branch is empty once its first block is the join. When the first block is a nested
            // fork, the recursive call empties and removes it whole, so each pass removes at least
            // one block.
            if (first == fork.PairIndex) {
                break;
            }
            deleteCommand(d, first, {}, result);
        }
    }
    index = d.FindCommandById(id);
    // The connector into the fork survives delitem, so its old index can be mapped through the
    // returned shift table.
    const int32_t entering = d.CmdArray[index].InLink;
    const auto linkShift = delitem(d, index, result);
    const int32_t e = renumber(entering, linkShift);
    if (!d.validLink(e)) {
        return;
    }
    // The connector's BranchLink names the enclosing branch, and that branch's fork is fitted to
    // what it still holds. On the main chain resizeAround finds no valid connector and stops.
    fitAround(d, d.LinkArray[e].BranchLink);
}

}  // namespace

bool isInsertableType(int32_t opcode) {
    const BlockType* t = findBlockType(opcode);
    // A type is insertable only with an opcode above 10 and a catalogue entry whose page is not
    // empty.
    return opcode > 10 && t && !t->page.isEmpty();
}

EditResult insertOnLink(Diagram& d, int link, int32_t opcode, int32_t label) {
    EditResult result;
    if (!d.validLink(link) || !isInsertableType(opcode)) {
        return result;
    }
    // A jump must name an existing label block; that index is handed to CreateCommand.
    if (opcode == opGoto && (!d.validBlock(label) || d.CmdArray[label].Opcode != opLabel)) {
        return result;
    }
    const int n = d.CreateCommand(opcode, opcode == opGoto ? label : -1);
    result.inserted.push_back(d.CmdArray[n].UniqueId);
    int join = -1;
    // A new opIfEqual fork comes with its opEndIf join.
    if (opcode == opIfEqual) {
        join = d.CreateCommand(opEndIf);
        result.inserted.push_back(d.CmdArray[join].UniqueId);
    }
    spliceBlock(d, link, n, join);
    return result;
}

void spliceBlock(Diagram& d, int link, int n, int join) {
    // The connector is copied by value because SetLinkEnds below rewrites it, and its old ends and
    // BranchLink are still needed afterwards.
    const TCommandLink l = d.LinkArray[link];
    // Both sides are read before the connector is re-pointed.
    const TBranch fromBranch = branchLeaving(d, l.FromIndex, link);
    const TBranch toBranch = branchEntering(d, l.ToIndex, link);
    // The existing connector now ends at the new block. A new connector carries on to the old
    // target, in the same branch context (BranchLink).
    d.SetLinkEnds(link, l.FromIndex, fromBranch, n);
    if (!d.CmdArray[n].isFork()) {
        d.CreateLink(n, l.ToIndex, toBranch, l.BranchLink);
        return;
    }
    // For a fork, the join takes over the connection to the old target. The fork's two connectors
    // to the join form its empty yes and no branches.
    d.CreateLink(join, l.ToIndex, toBranch, l.BranchLink);
    d.CmdArray[n].PairIndex = join;
    d.CmdArray[join].PairIndex = n;
    d.CreateLink(n, join, brYes, -1);
    d.CreateLink(n, join, brNo, -1);
    // The fork whose branch holds this place, if any, grows to fit the new fork; it never shrinks
    // here.
    widenAround(d, l.BranchLink);
}

int enclosingFork(const Diagram& d, int index) {
    if (!d.validBlock(index) || !d.validLink(d.CmdArray[index].InLink)) {
        return -1;
    }
    // The connector entering a block records in BranchLink the connector that starts its branch,
    // and that connector's source is the enclosing fork.
    const int32_t h = d.LinkArray[d.CmdArray[index].InLink].BranchLink;
    return d.validLink(h) ? d.LinkArray[h].FromIndex : -1;
}

bool withinFork(const Diagram& d, int index, int fork) {
    // The guard limits the outward walk to blockCount steps, so a cycle of BranchLinks cannot loop
    // forever. The walk starts at index itself, so a fork counts as within itself.
    int guard = d.blockCount();
    for (int k = index; k >= 0 && guard-- > 0; k = enclosingFork(d, k)) {
        if (k == fork) {
            return true;
        }
    }
    return false;
}

namespace {

// The connector a block placed after `target` goes into.
int32_t placeLink(const Diagram& d, int target, TBranch branch) {
    const TCommand& t = d.CmdArray[target];
    // For a fork target, brNo selects the no connector held in NextIndex, while brYes and brMain
    // both select OutLink, the start of the yes branch. For any other block, OutLink is the
    // connector after it.
    return t.isFork() && branch == brNo ? t.NextIndex : t.OutLink;
}

}  // namespace

bool canMoveBlock(const Diagram& d, int block, int target, TBranch branch) {
    if (!d.validBlock(block) || !d.validBlock(target)) {
        return false;
    }
    const TCommand& b = d.CmdArray[block];
    // A join moves only with its fork. A target inside the moving block, including the block
    // itself, would link the block into itself.
    if (b.Opcode == opBegin || b.Opcode == opEnd || b.isJoin() || withinFork(d, target, block)) {
        return false;
    }
    // A fork moves as a span from fork to join; `last` is where the span's outgoing connector
    // starts.
    const int last = b.isFork() ? b.PairIndex : block;
    return d.validBlock(last) && d.validLink(b.InLink) && d.validLink(d.CmdArray[last].OutLink) &&
           d.validLink(placeLink(d, target, branch));
}

bool moveBlock(Diagram& d, int block, int target, TBranch branch) {
    if (!canMoveBlock(d, block, target, branch)) {
        return false;
    }
    const bool fork = d.CmdArray[block].isFork();
    const int last = fork ? d.CmdArray[block].PairIndex : block;
    const int32_t in = d.CmdArray[block].InLink;
    const int32_t out = d.CmdArray[last].OutLink;
    const int32_t place = placeLink(d, target, branch);
    // Placing a block right after the block that already precedes it changes nothing.
    if (place == in) {
        return true;  // already there
    }
    const int32_t before = d.LinkArray[in].FromIndex;
    const int32_t after = d.LinkArray[out].ToIndex;
    const int32_t next = d.LinkArray[place].ToIndex;
    // Branch selectors as the connectors stand now: the gap closes on the side it was on, and
    // the moved block's end enters its new successor on the side `place` entered it.
    const TBranch closing =
        d.CmdArray[before].isFork() ? branchLeaving(d, before, in) : branchEntering(d, after, out);
    const TBranch opening = branchLeaving(d, target, place);
    const TBranch entering = branchEntering(d, next, place);
    // This is read before re-pointing; it identifies the branch a moved fork leaves, which is
    // fitted afterwards.
    const int32_t leftContext = d.LinkArray[in].BranchLink;

    // The move is three re-pointings and no creation. Example: in chain A→B→C→D, moving B after C
    // turns in (A→B) into A→C, place (C→D) into C→B, and out (B→C) into B→D, giving A→C→B→D.
    d.SetLinkEnds(in, before, closing, after);
    d.SetLinkEnds(place, target, opening, block);
    d.SetLinkEnds(out, last, entering, next);
    // The span's outgoing connector now lies in the target's branch context. `in` keeps its own
    // context, which is the branch it stays in.
    d.LinkArray[out].BranchLink = d.LinkArray[place].BranchLink;
    // Only forks change widths; moving a plain block leaves fork sizes as they were.
    if (fork) {
        fitAround(d, leftContext);
        widenAround(d, d.LinkArray[place].BranchLink);
    }
    return true;
}

QString deleteQuestion(const Diagram& d, int index) {
    if (!d.validBlock(index)) {
        return {};
    }
    const TCommand& c = d.CmdArray[index];
    // Deleting a label always asks first.
    if (c.Opcode == opLabel) {
        return QStringLiteral(
            "Метка может быть связана с командой\rперехода, поэтому рекомендую удалить\rвначале "
            "переход. Удалить метку все равно?");
    }
    const int fork = c.isJoin() ? c.PairIndex : index;
    if (!d.validBlock(fork) || !d.CmdArray[fork].isFork()) {
        return {};
    }
    const TCommand& f = d.CmdArray[fork];
    // A fork whose two branches both lead straight to its join is empty and goes without asking.
    if (f.YesIndex == f.PairIndex && f.NoIndex == f.PairIndex) {
        return {};
    }
    return QStringLiteral("Команда \"ЕСЛИ РАВНО\" не пустая. Удалить все равно?");
}

EditResult DeleteCommand(Diagram& d, int index, const RemoveHook& beforeRemove) {
    EditResult result;
    deleteCommand(d, index, beforeRemove, result);
    return result;
}

EditResult DeleteSelectedCommands(Diagram& d, const RemoveHook& beforeRemove) {
    // Taken by identity first: removing a fork also removes what it holds, wherever that
    // stands in the array.
    std::vector<uint32_t> chosen;
    // Identities are used rather than indices because each deletion renumbers the array.
    for (const TCommand& c : d.CmdArray) {
        if (c.Selected) {
            chosen.push_back(c.UniqueId);
        }
    }
    EditResult result;
    for (uint32_t id : chosen) {
        const int index = d.FindCommandById(id);
        // A selected block already taken out with an earlier selected fork is no longer found and
        // is skipped. The Selected flag is checked on the block as it stands now.
        if (index >= 0 && d.CmdArray[index].Selected) {
            deleteCommand(d, index, beforeRemove, result);
        }
    }
    return result;
}

}  // namespace flowchart
