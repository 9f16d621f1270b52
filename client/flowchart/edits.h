#pragma once
// Structural edits of the flowchart: a block dropped on a connector, a block or the
// selection removed with every stored index renumbered. Each reports the identities of
// the blocks it made or removed, so the editor can repaint and the undo store record.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "flowchart/diagram.h"

namespace flowchart {

struct EditResult {
    std::vector<uint32_t> inserted;  // the new block (and a new fork's join)
    std::vector<uint32_t> removed;   // in the order they were taken out
    bool changed() const { return !inserted.empty() || !removed.empty(); }
};

// Whether a palette type can be dropped on a connector.
bool isInsertableType(int32_t opcode);

// Splices a new block of type `opcode` into connector `link`; a fork comes with its join
// and two empty branches and widens the forks around it. A jump needs `label`, the index of
// a label block. Nothing happens for a type the palette does not offer or a jump without
// a label.
EditResult insertOnLink(Diagram& d, int link, int32_t opcode, int32_t label = -1);

// Splices block `block`, made but not yet linked, into connector `link`. A fork comes with
// `join`, its join made but not linked: the two get paired, their two empty branches made,
// and the forks around them widened.
void spliceBlock(Diagram& d, int link, int block, int join = -1);

// The fork whose branch holds block `index` (the innermost one), -1 on the main chain.
int enclosingFork(const Diagram& d, int index);
// Whether block `index` is fork `fork` itself or lies inside it (its join included).
bool withinFork(const Diagram& d, int index, int fork);

// Moving block `block` (a fork with its join and all it holds) to the place after block
// `target`, or for a fork target with brYes or brNo to the start of that branch (brMain
// means the yes branch there). Connectors are re-pointed; nothing is made or freed and no
// index changes; a moved fork widens the forks around its new place and the fork it left
// is fitted to what remains. Refused, changing nothing, when the target is not a place the
// block can go (inside what moves, or the end block).
bool canMoveBlock(const Diagram& d, int block, int target, TBranch branch);
bool moveBlock(Diagram& d, int block, int target, TBranch branch);

// Removes block `index` (a fork with all it holds; a join stands for its fork); the begin
// and end blocks stay. `beforeRemove` is told the index of each block the caller chose,
// just before it goes with what it holds.
using RemoveHook = std::function<void(int index)>;
EditResult DeleteCommand(Diagram& d, int index, const RemoveHook& beforeRemove = {});

// The question the delete tool asks before removing block `index` (a join stands for its
// fork); empty when the block goes without asking.
QString deleteQuestion(const Diagram& d, int index);

// Removes exactly the blocks marked Selected (with what selected forks hold).
EditResult DeleteSelectedCommands(Diagram& d, const RemoveHook& beforeRemove = {});

}  // namespace flowchart
